/*
 * Computes the depth of parentheses before each position once and groups the positions by depth,
 * so that a later query is a binary search among the positions of one depth instead of another
 * scan.
 */
#include "paren_depth.h"

#include <algorithm>

namespace qxs::sqltext::detail {

ParenDepth::ParenDepth(QStringView s) : depth_(std::size_t(s.size()) + 1, 0) {
    for (qsizetype i = 0; i < s.size(); ++i)
        depth_[std::size_t(i) + 1] = depth_[std::size_t(i)] + (s[i] == u'(') - (s[i] == u')');
    lowest_ = *std::min_element(depth_.begin(), depth_.end());
    const int highest = *std::max_element(depth_.begin(), depth_.end());
    // A counting sort by depth follows: "(a)" has depths 0,1,1,0, so starts_ ends as 0,2,4 and
    // positions_ as 0,3,1,2.
    starts_.assign(std::size_t(highest - lowest_) + 2, 0);
    for (const int d : depth_) ++starts_[std::size_t(d - lowest_) + 1];
    for (std::size_t i = 1; i < starts_.size(); ++i) starts_[i] += starts_[i - 1];
    positions_.resize(depth_.size());
    std::vector<qsizetype> next(starts_.begin(), starts_.end() - 1);
    for (std::size_t i = 0; i < depth_.size(); ++i)
        positions_[std::size_t(next[std::size_t(depth_[i] - lowest_)]++)] = qsizetype(i);
}

qsizetype ParenDepth::firstAtDepth(qsizetype from, int depth) const {
    if (depth < lowest_ || std::size_t(depth - lowest_) + 1 >= starts_.size()) return -1;
    const auto begin = positions_.begin() + starts_[std::size_t(depth - lowest_)];
    const auto end = positions_.begin() + starts_[std::size_t(depth - lowest_) + 1];
    const auto found = std::lower_bound(begin, end, from);
    return found == end ? -1 : *found;
}

qsizetype ParenDepth::balancedEndFrom(qsizetype a, qsizetype firstOpen) const {
    if (firstOpen + 1 >= qsizetype(depth_.size())) return -1;
    // Starting past firstOpen means one "(" has been counted, so a return to the depth at a
    // implies equal and positive counts.
    return firstAtDepth(firstOpen + 1, before(a));
}

}  // namespace qxs::sqltext::detail
