#pragma once

#include <QStringView>
#include <vector>

namespace qxs::sqltext::detail {

// The depth of parentheses before each position of a text (0..size), with the positions of each depth kept
// in order, so that where a group closes is found without scanning the text again.
class ParenDepth {
public:
    explicit ParenDepth(QStringView s);

    int before(qsizetype i) const { return depth_[std::size_t(i)]; }
    // The first position p >= from with before(p) == depth; -1 when none.
    qsizetype firstAtDepth(qsizetype from, int depth) const;
    // balancedEnd of the text from a: the index just past the first character at which the counts of "(" and
    // ")" seen from a are equal and positive; -1 when there is none. firstOpen is the first "(" at or after
    // a (the text's size when there is none).
    qsizetype balancedEndFrom(qsizetype a, qsizetype firstOpen) const;

private:
    std::vector<int> depth_;
    int lowest_ = 0;
    std::vector<qsizetype> starts_;     // per depth, its first index into positions_
    std::vector<qsizetype> positions_;  // positions ordered by depth, then position
};

}  // namespace qxs::sqltext::detail
