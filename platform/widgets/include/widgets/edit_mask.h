#pragma once

// The platform's edit-mask notation ("!99\/99\/9999;1;_": the mask, whether literals are kept in the text,
// the blank character) translated into a Qt input mask. The two notations differ: the platform's "0" is a
// required digit and "9" an optional one (Qt's are the other way round), "!" (blanks trimmed) has no Qt
// counterpart, "L"/"l" letters, "A"/"a" letters or digits, "C"/"c" any character, "<>" ends a case
// conversion, an unescaped ":" and "/" are the settings' time and date separators and "_" a literal blank.

#include <QChar>
#include <QString>
#include <vector>

#include "rtl/format_settings.h"

namespace qxs::widgets {

struct EditMask {
    QString qtMask;      // for QLineEdit::setInputMask; empty for an empty mask
    QChar blank{'_'};    // the character shown in an empty place
    bool saveLiterals = true;  // the text keeps the literals ("0" as the second field drops them)
    std::vector<bool> literal;  // per character of the masked text: a literal (true) or a place to type
};

EditMask translateEditMask(const QString &mask, const rtl::FormatSettings &settings = rtl::formatSettings());

}  // namespace qxs::widgets
