#pragma once

#include <QString>
#include <optional>
#include <vector>

namespace qxs::sqltext::detail {

// What the converter's rules must pass over unchanged: the text of each '...' literal (doubled quotes
// included), each -- and /* */ comment, and any character of the private-use area (which the tokens below
// use). In the working text every such word becomes a token that no rule matches: U+E000 and two characters
// that number it. A literal keeps its quotes and the blanks between its words, which some rules read (a
// literal split at its blanks by "||" is passed as it is); a comment is one word. A quote without a closing
// quote, or /* without */, opens nothing.
class ProtectedText {
public:
    explicit ProtectedText(const QString &statement);

    bool any() const { return !tokens_.empty(); }
    const QString &working() const { return working_; }
    // The working text after the rules, with each token written back (a -- comment that ended at a line
    // feed gets it back where the rules turned it into a blank and text follows); nothing when a rule cut a
    // token.
    std::optional<QString> restore(const QString &converted) const;

private:
    struct Token {
        QString text;
        bool lineFeedAfter = false;
    };
    void addToken(QStringView text, bool lineFeedAfter = false);

    QString working_;
    std::vector<Token> tokens_;
};

// The rules run over the working text of the statement and their result gets its literals and comments back.
// Where a rule cut a token (no rule is known to), the rules run over the statement as it stands.
template <class Rules>
QString passingOverLiterals(const QString &statement, Rules rules) {
    const ProtectedText text(statement);
    if (!text.any()) return rules(statement);
    if (std::optional<QString> restored = text.restore(rules(text.working()))) return *std::move(restored);
    return rules(statement);
}

}  // namespace qxs::sqltext::detail
