#include "CListControl.h"

CListControl::CListControl() = default;

CListControl::~CListControl() = default;
