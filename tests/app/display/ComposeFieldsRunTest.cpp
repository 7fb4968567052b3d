// The compose page's header fields in the real program: a mail begun for
// five people, copied to four, with a long subject, shows every address and
// the whole subject wrapped over the lines they need, with no scroll bar
// over the text; a subject or an address list typed longer grows by a line
// and pushes the body down. Upright and turned; each state is kept as a PNG.
#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "tests/app/display/RunAccount.h"
#include "tests/app/display/TapRun.h"
#include "tests/app/support/ProgramRoot.h"
#include "tests/platform/display/DisplayTest.h"

#include "tests/app/display/ProgramRun.h"  // last: Xlib's macros

namespace {

using namespace qv::test;
constexpr const wchar_t* kAccount = L"仕事";
constexpr const wchar_t* kTitle = L"T-VELA4メール ";
constexpr DWORD kWhite = 0xFFFFFF;
// A scroll bar's face and arrows' ground (0xRRGGBB).
constexpr DWORD kScrollFace = 0xC0C0C0;

// Where the header's parts lie on a compose screen: the rows each label
// starts, the rule under the header, and the lines of text in each row.
constexpr int kTop = 56;        // below the screen's top bar
constexpr int kFrame = 2;       // the screen's frame on the left
constexpr int kLabelRight = 56; // the labels' column
constexpr int kFieldLeft = 62;  // the fields' column, up to the page's scroll bar
constexpr int kLine = 26;       // a line of the header's font

bool InkedRow(const Shot& shot, int y, int left, int right) {
  for (int x = left; x < right; ++x) {
    if (shot.At(x, y) != kWhite) return true;
  }
  return false;
}

// The runs of inked rows between `top` and `bottom` in a column: their tops.
std::vector<int> Runs(const Shot& shot, int left, int right, int top, int bottom) {
  std::vector<int> tops;
  bool in = false;
  for (int y = top; y < bottom; ++y) {
    const bool inked = InkedRow(shot, y, left, right);
    if (inked && !in) tops.push_back(y);
    in = inked;
  }
  return tops;
}

// The header's closing rule: the first row below the top that is one colour,
// not white, from inside the screen's frame to the page's scroll bar.
int RuleRow(const Shot& shot, int right) {
  for (int y = kTop; y < shot.height; ++y) {
    const DWORD c = shot.At(kFrame, y);
    bool same = c != kWhite;
    for (int x = kFrame + 1; x < right && same; ++x) same = shot.At(x, y) == c;
    if (same) return y;
  }
  return -1;
}

struct Header {
  int rule = -1;
  std::vector<int> rows;        // label tops
  std::vector<int> lines;       // text lines shown in each row
  std::vector<int> slots;       // lines each row has room for
  int scrollFace = 0;           // rows of a scroll bar over the fields
};

Header ReadHeader(const Shot& shot) {
  Header h;
  const int right = shot.width - 30;  // short of the page's scroll bar
  h.rule = RuleRow(shot, right);
  if (h.rule < 0) return h;
  h.rows = Runs(shot, kFrame, kLabelRight, kTop, h.rule);
  for (size_t i = 0; i < h.rows.size(); ++i) {
    // A field's lines start level with its label's; each has ink across
    // the middle of the line, where every small letter has some.
    const int top = h.rows[i], bottom = i + 1 < h.rows.size() ? h.rows[i + 1] : h.rule;
    const int slots = (bottom - top - 8 + kLine / 2) / kLine;
    int lines = 0;
    for (int k = 0; k < slots; ++k) {
      bool inked = false;
      for (int y = top + k * kLine + 7; y < top + k * kLine + 17 && !inked; ++y) {
        inked = InkedRow(shot, y, kFieldLeft, right);
      }
      lines += inked;
    }
    h.slots.push_back(slots);
    h.lines.push_back(lines);
  }
  // A scroll bar is a long run of its face's grey; a letter's edge never is.
  for (int y = kTop; y < h.rule; ++y) {
    int run = 0;
    for (int x = kFieldLeft; x < right; ++x) {
      run = shot.At(x, y) == kScrollFace ? run + 1 : 0;
      if (run == 40) ++h.scrollFace;
    }
  }
  return h;
}

// Every row with text shows a line in each line it has room for: none is
// scrolled away inside a field that is too short, nor cut by a scroll bar.
void ExpectWholeFields(const Header& h, const std::string& where) {
  ASSERT_GE(h.rule, 0) << where << ": the header's rule";
  EXPECT_EQ(h.scrollFace, 0) << where << ": no scroll bar over the fields";
  for (size_t i = 0; i < h.rows.size(); ++i) {
    if (h.lines[i] == 0) continue;  // an empty field: Bcc, the attachments
    EXPECT_EQ(h.lines[i], h.slots[i]) << where << ": the row at y " << h.rows[i] << " shows " << h.lines[i]
                                      << " lines with room for " << h.slots[i];
  }
}

class ComposeFieldsRun : public TapRun {
 protected:
  Shot Keep(const std::string& name, const Shot* before = nullptr) {
    return KeepSettled(pid_, OutputPath(name), before);
  }
  // Once typing has all been taken in: the picture stays the same for a while.
  Shot KeepTyped(const std::string& name, const Shot& before) {
    Shot last = Settled(pid_, &before);
    for (int i = 0; i < 50; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(400));
      Shot again = Settled(pid_);
      if (again.pixels == last.pixels) break;
      last = std::move(again);
    }
    qv::test::Keep(last, OutputPath(name));
    return last;
  }
};

TEST_F(ComposeFieldsRun, LongRecipientsAndSubjectWrapAndTheFieldGrowsAsTyped) {
  if (IsSkipped()) return;
  RunTrays trays;
  ASSERT_TRUE(MakeRunAccount(kAccount, nullptr, nullptr, "", &trays));
  log_ = root_ + "/program.log";
  pid_ = StartProgram(root_, log_,
                      {"mailto:ann@example.jp,bob@example.jp,cy@example.jp,dan@example.jp,eve@example.jp"
                       "?cc=fay@example.jp,gus@example.jp,hal@example.jp,ivy@example.jp"
                       "&subject=the%20minutes%20of%20the%20meeting%20about%20the%20new%20office%20plan"});
  ASSERT_GT(pid_, 0);
  HWND sheet = AwaitWindow(kTitle, nullptr, L"Dialog");
  ASSERT_NE(sheet, nullptr) << Tail(ReadFile(log_));
  XInput& input = In();
  ASSERT_TRUE(input.Ready());
  Shot now = Keep("compose-fields-upright-0-opened.png");
  for (const std::string turn : {"upright", "turned"}) {
    SCOPED_TRACE(turn);
    const std::string name = "compose-fields-" + turn + "-";
    if (turn == "turned") {
      input.Key(XK_F9);
      now = Keep(name + "0-opened.png", &now);
      ASSERT_EQ(now.width, 800);
    }
    const Header opened = ReadHeader(now);
    ExpectWholeFields(opened, "opened");
    // Five rows with text (From, To, Cc, subject; Bcc and the attachments
    // empty), To over more than one line.
    ASSERT_EQ(opened.rows.size(), 6u);
    EXPECT_GT(opened.lines[1], 1) << "To wraps";
    EXPECT_GT(opened.lines[4], 1) << "the subject wraps";
    // Typed at the end of a field (upright the subject, turned To): another
    // line, and the body moves down by it.
    const size_t row = turn == "upright" ? 4 : 1;
    const int lastLine = opened.rows[row + 1] - 8 - kLine / 2;  // the middle of its last line
    Tap(pid_, now.width - 40, lastLine);
    input.Key(XK_End);
    input.Type(turn == "upright" ? " and the budget" : ", joe@example.jp, kim@example.jp");
    now = KeepTyped(name + "1-typed.png", now);
    const Header typed = ReadHeader(now);
    ExpectWholeFields(typed, "typed");
    ASSERT_EQ(typed.rows.size(), 6u);
    EXPECT_EQ(typed.lines[row], opened.lines[row] + 1) << "the field took another line";
    EXPECT_EQ(typed.rule - opened.rule, kLine) << "the header grew by it";
  }
}

}  // namespace
