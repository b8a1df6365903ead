// Editing in GUI text fields on the real runtime: cursor moves, selections, deletes, the length
// limit and the copy buffer, from keys and the mouse dispatched to a script's OnGUI. The results
// show the text with '|' at the cursor and '^' at the selection's other end.
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <vector>
#include "artifacts/generated/Tests/BindingTestSupport.h"

using BindingTests::RunManaged;

namespace
{
// Cuts a managed result into its lines. An empty text gives an empty vector, a final line break
// adds no extra entry, and blank lines in between are kept as empty strings.
std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// The managed method runs all the cases in one call, and the lines are matched by position with
// the case name included. Adding, moving or renaming a case therefore has to happen on both sides
// at once. Line breaks inside an edited text are expected as visible \n or \r\n, so they don't
// split a case over two lines. In "|abc^d" the cursor is before a and the selection covers abc.
TEST(GUITextEditorBindings, EditingKeysMoveSelectDeleteAndUseTheCopyBuffer)
{
    // In the order of the cases in GUITextEditorTests.cs; each starts with the cursor at the end.
    const std::vector<std::string> expected = {
        "arrows move and typing inserts: abx|cd",
        "shift extends, typing replaces the selection: ax|d",
        "shift home selects to the start: |abc^d",
        "an arrow collapses a selection to its side: abcd|",
        "home and end: xabcdy|",
        "delete forward and backspace: |cd",
        "nothing to delete at the ends: |ab",
        "backspace removes a selection: ab|",
        "delete removes a selection: |bcd",
        "a backspace character does not delete a second time: ab|",
        "ctrl a selects all: z|",
        "a CR LF break goes as one on backspace: a|b",
        "a CR LF break goes as one on delete: a|b",
        "a CR LF break goes as one on arrows: ax|\\r\\nb",
        "home and end keep to the cursor's line: ab\\nxcdy|",
        "ctrl home and end go to the text's ends: abx\\ncdy|",
        "up and down keep the column: abx\\naby|",
        "up past the first line goes to the start: x|ab\\nab",
        "down past the last line goes to the end: ab\\naby|",
        "shift up selects to the line above: ab|\\nab^",
        "up and down in a one-line field go to the ends: xabcy|",
        "return types a new line in a text area: a\\n|",
        "return is not typed into a one-line field: a|",
        "the length limit stops typing: abx|",
        "typing over a selection at the limit: aby|",
        "copy and paste: abcbc|",
        "cut and paste twice: bcaa|",
        "paste over a selection: XY|",
        "copy without a selection keeps the buffer: abkeep|",
        "paste drops line breaks in a one-line field: abxy|",
        "paste keeps new lines in a text area: abx\\ny|",
        "paste stops at the length limit: abx|",
        "ctrl with alt is no shortcut: ab|",
        "ctrl left stops at word and punctuation starts: ab x|cd.ef",
        "ctrl right goes past blanks to the next word: ab  xcd.y|ef",
        "ctrl shift right selects by words: ^ab cd |ef",
        "ctrl shift left selects by words: ab |cd ef^",
        "ctrl left without shift collapses a selection: ab x|cd",
        "ctrl left and right at the text's ends stay: y|abx",
        "ctrl arrows stop at line breaks: abx\\ncdy|",
        "ctrl arrows step over a CR LF break as one: abx|\\r\\ncd",
        "ctrl backspace removes the word and blanks before: ab |",
        "ctrl delete removes to the next word: |cd",
        "ctrl backspace removes a selection only: ab c|",
        "ctrl delete at the end removes nothing: ab|",
        "copy buffer after the cases: zz",
    };
    const std::vector<std::string> got = Lines(RunManaged("KavriBindingTests.GUITextEditorTests::EditingKeys"));
    // Stops the test on a different count, because the loop below indexes both vectors by the same
    // i. The first line received is printed, since a run that failed early may have returned just
    // its error text; front() on an empty vector is undefined, hence the check.
    ASSERT_EQ(expected.size(), got.size()) << (got.empty() ? std::string() : got.front());
    // EXPECT and not ASSERT, so one run reports each case that differs.
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(expected[i], got[i]);
}

TEST(GUITextEditorBindings, MousePlacesTheCursorAndDragsAndShiftClicksSelect)
{
    // The '^' stays after b, where the press put the cursor, through the drag, the shift-click and
    // the move past the end. The shift-click brings the cursor back from after g to after d, so it
    // shrinks the selection and does not start a new one.
    EXPECT_EQ("press ab|cdefgh | drag ab^cdefg|h | shift-click ab^cd|efgh | past the end ab^cdefgh|",
              RunManaged("KavriBindingTests.GUITextEditorTests::MouseSelection"));
}
TEST(GUITextEditorBindings, DoubleClickSelectsTheWordPunctuationOrBlanksUnderTheMouse)
{
    // The number before each colon fits a character position in "one two..three  x". Position 5 is
    // the w and 4 the t, and both select "two"; 8 is the second full stop and selects both; 15 is
    // the second blank and selects the pair. Position 17 is the text's length, past the last
    // character, and still selects the x. In the drag the cursor ends after the first letter of
    // "three", so the selection grows by characters there and not by whole words. A bar straight
    // after a letter or blank of the text can be the cursor, while " | " parts the cases.
    EXPECT_EQ("5: one ^two|..three  x | 4: one ^two|..three  x | 8: one two^..|three  x | "
              "15: one two..three^  |x | 1: ^one| two..three  x | 17: one two..three  ^x| | "
              "drag one ^two..t|hree  x",
              RunManaged("KavriBindingTests.GUITextEditorTests::DoubleClickSelectsAWord"));
}

TEST(GUITextEditorBindings, TextAreaMovesTallTextToKeepTheCursorLineInside)
{
    // "taller True" is part of the expected text, so the test can't pass with a text that fits its
    // area, where nothing would have to move.
    EXPECT_EQ("taller True end line bottom at 0 x 0 | up keeps True | press 0 inside True | home 0",
              RunManaged("KavriBindingTests.GUITextEditorTests::TallTextScrolls"));
}

TEST(GUITextEditorBindings, OneLineFieldMovesLongTextToKeepTheCursorInside)
{
    // As with the tall text, "wider True" first confirms that the text is too long for the field;
    // without that the later positions would prove nothing about moving it.
    EXPECT_EQ("wider True end cursor at 0 | press 50 | home 0",
              RunManaged("KavriBindingTests.GUITextEditorTests::LongTextScrolls"));
}
} // namespace
