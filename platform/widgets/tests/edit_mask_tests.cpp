// The platform's edit masks in Qt's notation, and how a masked edit reads and writes its text.
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>

#include "testsupport/screenshot.h"
#include "widgets/mask_edit.h"

using namespace qxs::widgets;

TEST(EditMask, TranslatesThePlatformNotationIntoQts) {
    // One case: a platform mask with the Qt mask, blank character and literal-saving flag expected
    // from it.
    struct Row {
        const char *mask;
        const char *qt;
        char blank;
        bool saveLiterals;
    };
    // The digit codes swap meaning: the platform's optional 9 becomes Qt's 0, and its required 0
    // becomes Qt's 9, so "00/00;0;*" gives "99/99;*". The second part sets whether literals are
    // saved, and the third names the blank, "_" when left out.
    const Row rows[] = {
        {"!99\\/99\\/9999;1", "00/00/0000;_", '_', true},
        {"!99\\/99\\/9999\\ !99:99:99;1;_", "00/00/0000 00:00:00;_", '_', true},
        {"99:99;1;_", "00:00;_", '_', true},
        {"00/00;0;*", "99/99;*", '*', false},          // unescaped "/" is the date separator
        {">LL<>ll;1; ", ">AA!aa; ", ' ', true},       // "<>" ends the case conversion
        {"Aa Cc #;1", "Nn Xx #;_", '_', true},
        {"\\N\\;_9", "\\N\\; 0;_", '_', true},         // escaped literals that Qt reads as commands; "_" a blank
        {"", "", '_', true},
    };
    for (const Row &r : rows) {
        const EditMask m = translateEditMask(QString::fromUtf8(r.mask));
        EXPECT_EQ(m.qtMask, QString::fromUtf8(r.qt)) << r.mask;
        EXPECT_EQ(m.blank, QChar(r.blank)) << r.mask;
        EXPECT_EQ(m.saveLiterals, r.saveLiterals) << r.mask;
    }
    // One flag per place in the text: "99/99" has five places and the slash is the third. The "!"
    // and the backslash take no place of their own.
    EXPECT_EQ(translateEditMask("!99\\/99").literal, (std::vector<bool>{false, false, true, false, false}));
}

TEST(MaskEdit, ReadsBlanksAsSpacesAndTheEditTextWithTheBlankCharacter) {
    MaskEdit edit;
    edit.setEditMask("!99\\/99\\/9999;1");
    EXPECT_EQ(edit.text(), "  /  /    ");
    EXPECT_EQ(edit.editText(), "__/__/____");
    edit.setText("17/12/2026");
    EXPECT_EQ(edit.text(), "17/12/2026");
    // A half-filled date keeps its places: the missing second digit reads as a space in text() and
    // as "_" in editText().
    edit.setText("1 /  /    ");
    EXPECT_EQ(edit.text(), "1 /  /    ");
    EXPECT_EQ(edit.editText(), "1_/__/____");
    edit.setText(QString());
    EXPECT_EQ(edit.text(), "  /  /    ");

    edit.show();
    edit.setFocus();
    edit.setCursorPosition(0);
    // The eight digits fill the places and skip over the slashes; the "x" fits no digit place and
    // is dropped.
    QTest::keyClicks(&edit, "0102x2026");
    EXPECT_EQ(edit.text(), "01/02/2026");
    qxs::testing::saveScreenshot("mask_edit", edit);

    MaskEdit bare;
    bare.setEditMask("99:99;0;_");
    // With literals not saved, the text goes in and comes out as bare digits, while the colon
    // appears in the edit text alone.
    bare.setText("1230");
    EXPECT_EQ(bare.editText(), "12:30");
    EXPECT_EQ(bare.text(), "1230");  // literals not kept
}

TEST(MaskEdit, TellsOfRealChangesOnlyAndKeepsItsOwnLengthLimit) {
    MaskEdit edit;
    QSignalSpy changes(&edit, &MaskEdit::changed);
    edit.setText("abc");
    edit.setText("abc");
    // The second call passes an equal text, so one signal is counted for two calls.
    EXPECT_EQ(changes.count(), 1);
    edit.setSelection(0, 3);
    edit.setText("abc");  // the same text: the selection stays
    EXPECT_EQ(edit.selectedText(), "abc");

    edit.setMaxLength(4);
    edit.setText("abcdefg");
    EXPECT_EQ(edit.text(), "abcd");
    edit.setEditMask("99:99;1;_");
    // QLineEdit takes its maximum length from the mask while one is set, here five places, so the
    // 8 read back has to be kept by the edit itself.
    edit.setMaxLength(8);
    EXPECT_EQ(edit.maxLength(), 8);
    EXPECT_EQ(edit.editText(), "__:__");
}
