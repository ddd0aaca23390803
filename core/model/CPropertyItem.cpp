/*
 * Defines the virtual destructor so key sets can destroy every item kind through a base pointer.
 */
#include "CPropertyItem.h"

CPropertyItem::~CPropertyItem() = default;
