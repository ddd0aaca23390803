/*
 * Keeps the item total in step with the removals: Add adds each removal's Items, Clear zeroes
 * both, and HasSide scans every entry.
 */
#include "CRemovalPlan.h"

#include <algorithm>

void CRemovalPlan::Add(SPlannedRemoval removal) {
    m_items += removal.Items;
    m_removals.push_back(std::move(removal));
}

void CRemovalPlan::Clear() {
    m_removals.clear();
    m_items = 0;
}

bool CRemovalPlan::HasSide(int side) const {
    return std::any_of(m_removals.begin(), m_removals.end(),
                       [side](const SPlannedRemoval& r) { return r.Side == side; });
}
