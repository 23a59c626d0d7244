// Smart input: what a user typing prose with it on gets.
#include "edit_test.h"

#include "editing/smart_input.h"

namespace wf::test {
namespace {

// Types characters into an editor with smart input switched on and compares the corrected text,
// including how corrections meet caret moves, wrapping and undo. SetUp switches it on for each
// test, and tests that load text send the message again before they type.
class SmartInputTest : public EditTest {
protected:
    void SetUp() override {
        EditTest::SetUp();
        Send(EDM_SET_SMART_INPUT, 1);
    }
};

TEST_F(SmartInputTest, PunctuationGetsItsSpaceAndSentencesTheirCapital) {
    struct Case {
        std::u16string typed;
        std::u16string text;
    } cases[] = {
        {u"a,b", u"a, b"},     {u"x:y;z", u"x: y; z"},  {u"1.23", u"1. 23"},
        {u"end.x", u"end. X"}, {u"why?so", u"why? So"}, {u"?!", u"?! "},
        {u"!!", u"!! "},       {u"..", u"... "},        {u"a -b", u"a - b"},
        {u"-a", u"-a"},        {u"a-b", u"a-b"},        {u"x.\u0434", u"x. \u0414"},
    };
    // The marks act on what precedes them: "?" yields "? ", and a following "!" moves in front of
    // that space to give "?! ", while a second dot completes an ellipsis. A digit after a dot gets
    // the space but has no capital. A hyphen is spaced only after a space, not at the start or
    // inside a word.
    for (const Case& k : cases) {
        SetText(u"");
        Send(EDM_SET_SMART_INPUT, 1);
        Type(k.typed);
        EXPECT_EQ(Text(), k.text) << std::string(k.typed.begin(), k.typed.end());
        EXPECT_EQ(Check(), "");
    }
}

TEST_F(SmartInputTest, ACommaGetsASpaceEvenBeforeOne) {
    SetText(u"ab cd");
    Send(EDM_SET_SMART_INPUT, 1);
    CaretTo(0, 2);
    Type(u",");
    EXPECT_EQ(Text(), u"ab,  cd");
    EXPECT_EQ(Caret().offset, 4u);
}

TEST_F(SmartInputTest, ThePendingCapitalSurvivesEnterButNotACaretMove) {
    Type(u"end.");
    Key(VK_RETURN);
    Type(u"x");
    EXPECT_EQ(Text(), u"end. \r\nX");

    SetText(u"");
    Send(EDM_SET_SMART_INPUT, 1);
    Type(u"end.");
    Key(VK_LEFT);
    Type(u"x");
    EXPECT_EQ(Text(), u"end.x ");

    SetText(u"");
    Send(EDM_SET_SMART_INPUT, 1);
    Type(u"end.");
    Key(VK_BACK); // consumes the capital, unchanged
    Type(u"x");
    EXPECT_EQ(Text(), u"end.x");
}

// "aaaaaaaa? " fills the ten columns exactly, so the second mark is typed at the wrap point and
// the space before it stays.
TEST_F(SmartInputTest, MarksAreNotPulledTogetherAcrossAWrapPoint) {
    Wrapped(10, u"");
    Send(EDM_SET_SMART_INPUT, 1);
    Type(u"aaaaaaaa??");
    EXPECT_EQ(Text(), u"aaaaaaaa? ? ");
    EXPECT_EQ(Check(), "");
}

TEST_F(SmartInputTest, EveryCorrectionIsAnUndoStepOfItsOwn) {
    Type(u"?!");
    ASSERT_EQ(Text(), u"?! ");
    EXPECT_EQ(Undo(), 1);
    EXPECT_EQ(Text(), u"?!");

    SetText(u"");
    Send(EDM_SET_SMART_INPUT, 1);
    for (int i = 0; i < 7; ++i)
        Type(u"a."); // three steps each: the letter, the dot, the space
    // Seven rounds make 21 steps but only 20 can be undone, so the oldest, the first letter, stays
    // in the text.
    EXPECT_EQ(UndoSteps(), 20);
    EXPECT_EQ(Text(), u"a");
}

TEST_F(SmartInputTest, OffCorrectsNothing) {
    Send(EDM_SET_SMART_INPUT, 0);
    Type(u"a,b. c?!");
    EXPECT_EQ(Text(), u"a,b. c?!");
    EXPECT_EQ(Doc()->smartInput, 0);
}

} // namespace
} // namespace wf::test
