// Fonts and text: extents on the synthetic faces and on DejaVu, LOGFONT heights and weights,
// the system font, DrawTextW layout, font enumeration.
#include "gdi_canvas.h"

#include <memory>
#include <numeric>

using namespace ce;
using gditest::Canvas;
using gditest::kBlack;
using gditest::kWhite;

namespace {

// Exercises the text side of the GDI layer: measuring, metrics, font choice, DrawTextW layout and
// family enumeration. A test gets a font from Make, passes it to With for a canvas whose DC has it
// selected, then measures through Extents and Metrics or draws and reads the pixels. The fixture
// owns fonts and canvases until TearDown, so tests keep plain references and free nothing. The
// synthetic faces have fixed widths, which allows exact pixel numbers; DejaVu results are often
// compared with one another instead.
class GdiText : public gditest::GdiTest {
protected:
    void TearDown() override {
        // Each DC lets go of its test font while its canvas still exists, because a font deleted
        // while selected is freed only when the DC releases it.
        for (auto& c : canvases_)
            SelectObject(c->dc, GetStockObject(SYSTEM_FONT));
        for (HFONT f : fonts_)
            DeleteObject(f);
        canvases_.clear();
        GdiTest::TearDown();
    }

    // The handle is recorded for deletion in TearDown, so a test must not delete it itself. A
    // failed creation is reported but does not stop the test.
    HFONT Make(const LOGFONTW& lf) {
        HFONT f = CreateFontIndirectW(&lf);
        EXPECT_NE(f, nullptr);
        fonts_.push_back(f);
        return f;
    }
    // A canvas with the font selected and transparent text.
    Canvas& With(HFONT f, int w = 200, int h = 40) {
        // Each canvas sits on the heap, so the returned reference stays valid when a later call
        // makes the vector grow. Tests rely on this when they hold several canvases at once.
        canvases_.push_back(std::make_unique<Canvas>(w, h));
        Canvas& c = *canvases_.back();
        SelectObject(c.dc, f);
        SetBkMode(c.dc, TRANSPARENT);
        return c;
    }

    // Returns running totals, one per UTF-16 unit: entry i is the width of the text up to and
    // including unit i, so a unit's own width is dx[i] - dx[i - 1]. A maxExtent of -1 sets no
    // limit.
    static std::vector<int> Extents(HDC dc, const std::u16string& s, int maxExtent = -1,
                                    int* fit = nullptr) {
        std::vector<int> dx(s.size());
        SIZE size{};
        EXPECT_TRUE(GetTextExtentExPointW(dc, s.data(), static_cast<int>(s.size()), maxExtent, fit,
                                          dx.data(), &size));
        // The total must equal the last running extent whatever maxExtent is: a limit lowers the
        // fit count but does not shorten the measurement. Empty text is split off because back()
        // on an empty vector is undefined.
        EXPECT_EQ(size.cx, s.empty() ? 0 : dx.back());
        return dx;
    }

    static TEXTMETRICW Metrics(HDC dc) {
        TEXTMETRICW tm{};
        EXPECT_TRUE(GetTextMetricsW(dc, &tm));
        return tm;
    }

    std::vector<HFONT> fonts_;
    std::vector<std::unique_ptr<Canvas>> canvases_;
};

TEST_F(GdiText, MonoFaceExtentsAreExact) {
    // The numbers are letter width 7, blank width 3, tab width 12, cell height 14 and ascent 11;
    // the descent checked below is 14 - 11 = 3.
    ASSERT_TRUE(testfaces::RegisterMonoFace(u"Mono7", {7, 3, 12, 14, 11}));
    Canvas& c = With(Make(Font(u"mono7", -50))); // names ignore case; lfHeight has no say
    const TEXTMETRICW tm = Metrics(c.dc);
    EXPECT_EQ(tm.tmHeight, 14);
    EXPECT_EQ(tm.tmAscent, 11);
    EXPECT_EQ(tm.tmDescent, 3);
    EXPECT_EQ(tm.tmAveCharWidth, 7);

    struct Case {
        std::u16string text;
        std::vector<int> dx;
    };
    // A tab has a fixed width and does not move to a tab stop: 12, then 12 + 7 = 19, then 19 + 12
    // = 31. Some literals are split because a hex escape takes in every hex digit after it, and
    // the letter a is one.
    const Case cases[] = {
        {u"abc", {7, 14, 21}},
        {u"a b", {7, 10, 17}},
        {u"\ta\t", {12, 19, 31}},
        {u"x\xD83D\xDE00y", {7, 14, 14, 21}}, // a surrogate pair: width on its first unit
        {u"\xFFFF"
         u"a\xFFFE",
         {3, 10, 13}}, // hidden blanks measure like a space
        {u"\xDE00"
         u"a",
         {7, 14}}, // a lone surrogate is one character
        {u"\x01\x7F"
         u"\x0416",
         {3, 6, 13}}, // controls like a space; Cyrillic
    };
    for (const Case& k : cases)
        EXPECT_EQ(Extents(c.dc, k.text), k.dx) << std::string(k.text.begin(), k.text.end());

    SIZE size{};
    // Empty text is a valid request that still reports the line height; a negative count is an
    // error.
    EXPECT_TRUE(GetTextExtentPoint32W(c.dc, u"", 0, &size));
    EXPECT_EQ(size.cx, 0);
    EXPECT_EQ(size.cy, 14);
    EXPECT_FALSE(GetTextExtentPoint32W(c.dc, u"a", -1, &size));
}

TEST_F(GdiText, FitCountsUnitsWithinTheMaximum) {
    Canvas& c = With(Make(Font(u"WF Test Mono", 0)));
    struct Case {
        std::u16string text;
        int maxExtent;
        int fit;
    };
    // Letters are 8 wide and the limit is inclusive: 15 pixels hold one letter, 16 hold two. A
    // surrogate pair fits whole or not at all, so the fit goes from 1 straight to 3 units when the
    // limit goes from 15 to 16.
    const Case cases[] = {
        {u"abc", 0, 0},
        {u"abc", 7, 0},
        {u"abc", 8, 1},
        {u"abc", 15, 1},
        {u"abc", 16, 2},
        {u"abc", 24, 3},
        {u"abc", -1, 3},
        {u"a\xD83D\xDE00", 15, 1},
        {u"a\xD83D\xDE00", 16, 3},
    };
    for (const Case& k : cases) {
        // The preset is no possible answer, so a call that leaves fit unwritten is noticed.
        int fit = -5;
        Extents(c.dc, k.text, k.maxExtent, &fit);
        EXPECT_EQ(fit, k.fit) << "max " << k.maxExtent;
        // Without the dx array the answer is the same.
        int fit2 = -5;
        GetTextExtentExPointW(c.dc, k.text.data(), static_cast<int>(k.text.size()), k.maxExtent,
                              &fit2, nullptr, nullptr);
        EXPECT_EQ(fit2, k.fit);
    }
}

TEST_F(GdiText, FitWithoutExtentsAgreesWithFitFromExtentsOnLongText) {
    Canvas& c = With(Make(Font(u"WF Test Sans", 0)));
    std::u16string text;
    // Seven rounds add 2 + 6 * 4 = 26 units. After 115 such groups there are 2990, and 2 + 4 + 4
    // more make exactly 3000, so dx[2999] below is the last entry.
    for (int i = 0; text.size() < 3000; ++i)
        text += i % 7 ? u"ab ж" : u"\xD83D\xDE00";
    text[1023] = 0xD83D; // a pair across the measuring chunks' boundary
    text[1024] = 0xDE00;
    const std::vector<int> dx = Extents(c.dc, text);
    // The limits sit on both sides of the pair at units 1023 and 1024: just before it, one pixel
    // short of it, exactly at its end and one pixel beyond. The last ones do the same for the end
    // of the text.
    for (int max : {0, 5, dx[1000], dx[1022], dx[1023] - 1, dx[1023], dx[1024] + 1, dx[2999] - 1,
                    dx[2999], 1 << 30}) {
        int fitFromExtents = 0, fit = 0;
        Extents(c.dc, text, max, &fitFromExtents);
        SIZE size{};
        GetTextExtentExPointW(c.dc, text.data(), static_cast<int>(text.size()), max, &fit, nullptr,
                              &size);
        EXPECT_EQ(fit, fitFromExtents) << max;
        EXPECT_EQ(size.cx, dx.back());
    }
}

TEST_F(GdiText, SansFaceFollowsItsWidthTable) {
    Canvas& c = With(Make(Font(u"WF Test Sans", 12)));
    // The widths behind these totals are 9, 3, 3, 4, 7, 7, 7, 3 and 16 for the tab. In the next
    // string the pair adds 12 on its first unit and nothing on its second, hence 72 twice.
    EXPECT_EQ(Extents(c.dc, u"Hi, мир!\t"), (std::vector<int>{9, 12, 15, 19, 26, 33, 40, 43, 59}));
    EXPECT_EQ(Extents(c.dc, u"mжA0~\x0464\x4E2D\xD83D\xDE00"),
              (std::vector<int>{11, 22, 31, 38, 44, 52, 60, 72, 72}));
    const TEXTMETRICW tm = Metrics(c.dc);
    EXPECT_EQ(tm.tmHeight, 16);
    EXPECT_EQ(tm.tmAscent, 13);
    EXPECT_EQ(tm.tmAveCharWidth, 7);
    // The flag reads backwards in Win32: when it is set, the pitch is variable.
    EXPECT_EQ(tm.tmPitchAndFamily & TMPF_FIXED_PITCH, TMPF_FIXED_PITCH) << "variable pitch";
}

TEST_F(GdiText, DejaVuExtentsMatchWhatExtTextOutAdvances) {
    Canvas& m = With(Make(Font(u"DejaVu Sans", -13)));
    const std::u16string text = u"Wrenfold AV To, Съешь же ещё этих мягких булок";
    const std::vector<int> dx = Extents(m.dc, text);
    // No kerning or shaping: each extent adds the character's own width.
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Measuring unit by unit works because this text has no surrogate pairs.
        SIZE one{};
        GetTextExtentPoint32W(m.dc, &text[i], 1, &one);
        EXPECT_EQ(dx[i] - (i ? dx[i - 1] : 0), one.cx) << i;
    }
    // The hidden blanks measure like a space, and a tab too.
    const int space = Extents(m.dc, u" ")[0];
    EXPECT_EQ(Extents(m.dc, u"\xFFFF\xFFFE\t"), (std::vector<int>{space, 2 * space, 3 * space}));

    // Drawing the whole run equals drawing each character at its measured position.
    Canvas& whole = With(Make(Font(u"DejaVu Sans", -13)), 400, 30);
    Canvas& pieces = With(Make(Font(u"DejaVu Sans", -13)), 400, 30);
    ASSERT_TRUE(ExtTextOutW(whole.dc, 3, 4, 0, nullptr, text.data(), static_cast<UINT>(text.size()),
                            nullptr));
    for (std::size_t i = 0; i < text.size(); ++i)
        ExtTextOutW(pieces.dc, 3 + (i ? dx[i - 1] : 0), 4, 0, nullptr, &text[i], 1, nullptr);
    // Without this check two blank canvases would pass the comparison that follows.
    EXPECT_GT(whole.Ink(), 500);
    EXPECT_EQ(whole.surface.px, pieces.surface.px);

    // Antialiased: some pixels are neither background nor text colour.
    bool gray = false;
    for (std::uint32_t p : whole.surface.px)
        gray |= p != kWhite && p != kBlack;
    EXPECT_TRUE(gray);
}

TEST_F(GdiText, MissingCharactersComeFromAFallbackFace) {
    // DejaVu Sans Mono has no U+1F600; DejaVu Sans has.
    Canvas& mono = With(Make(Font(u"DejaVu Sans Mono", -13)));
    Canvas& sans = With(Make(Font(u"DejaVu Sans", -13)));
    const std::u16string smiley = u"\xD83D\xDE00";
    // The whole width of the pair is on its first unit, so entry 0 is enough.
    const int viaFallback = Extents(mono.dc, smiley)[0];
    EXPECT_EQ(viaFallback, Extents(sans.dc, smiley)[0]);
    // Rules out that the character was measured with the monospaced face's own cell.
    EXPECT_NE(viaFallback, Extents(mono.dc, u"a")[0]);
    ExtTextOutW(mono.dc, 0, 0, 0, nullptr, smiley.data(), 2, nullptr);
    EXPECT_GT(mono.Ink(), 20);

    // A character no face has measures as the face's .notdef, the same for all of them.
    const std::vector<int> none = Extents(sans.dc, u"\xE000\xE001");
    EXPECT_GT(none[0], 0);
    EXPECT_EQ(none[1], 2 * none[0]);

    // Blanks draw nothing on real faces either.
    Canvas& blank = With(Make(Font(u"DejaVu Sans", -13)));
    ExtTextOutW(blank.dc, 0, 0, 0, nullptr, u"\xFFFF\xFFFE\t\x01 ", 5, nullptr);
    EXPECT_EQ(blank.Ink(), 0);
}

TEST_F(GdiText, LogFontHeightsAsTheDeviceReadsThem) {
    // Negative: the character (em) height; positive: the cell height; 0: a default size.
    const TEXTMETRICW em = Metrics(With(Make(Font(u"DejaVu Sans", -20))).dc);
    // Taking the internal leading off the cell height leaves the em height, which is what a
    // negative lfHeight asks for.
    EXPECT_EQ(em.tmHeight - em.tmInternalLeading, 20);
    EXPECT_EQ(em.tmHeight, em.tmAscent + em.tmDescent);
    const TEXTMETRICW cell = Metrics(With(Make(Font(u"DejaVu Sans", 20))).dc);
    EXPECT_EQ(cell.tmHeight, 20);
    EXPECT_LT(cell.tmHeight - cell.tmInternalLeading, 20);
    const TEXTMETRICW def = Metrics(With(Make(Font(u"DejaVu Sans", 0))).dc);
    EXPECT_EQ(def.tmHeight, 16);
    // A face that is not installed gets fontconfig's substitute, at the size asked for.
    Canvas& sub = With(Make(Font(u"No Such Face 123", 18)));
    EXPECT_EQ(Metrics(sub.dc).tmHeight, 18);
    WCHAR name[LF_FACESIZE] = {};
    // The count includes the terminating null, so more than 1 means a name that is not empty.
    EXPECT_GT(GetTextFaceW(sub.dc, LF_FACESIZE, name), 1);
    EXPECT_NE(std::u16string(name), u"No Such Face 123");
    EXPECT_GT(Extents(sub.dc, u"ab")[1], 0);
}

TEST_F(GdiText, WeightBelow550IsRegularAndFromThereBold) {
    // Draws the same text at a given weight and returns the pixels, so two weights can be compared
    // by picture. The metrics must report one of two weights only, not the number asked for.
    auto draw = [&](int weight) {
        Canvas& c = With(Make(Font(u"DejaVu Sans", -16, weight)), 300, 30);
        ExtTextOutW(c.dc, 0, 0, 0, nullptr, u"Regular or bold?", 16, nullptr);
        EXPECT_EQ(Metrics(c.dc).tmWeight, weight >= 550 ? FW_BOLD : FW_NORMAL);
        return c.surface.px;
    };
    const auto regular = draw(FW_NORMAL);
    const auto bold = draw(FW_BOLD);
    EXPECT_EQ(draw(FW_LIGHT), regular) << "a light weight never picks a hairline face";
    EXPECT_EQ(draw(FW_THIN), regular);
    EXPECT_EQ(draw(549), regular);
    EXPECT_EQ(draw(550), bold);
    // The comparisons above would mean little if both weights drew the same picture.
    EXPECT_NE(regular, bold);
}

TEST_F(GdiText, SystemFontFollowsTheProfile) {
    Canvas& c = With(static_cast<HFONT>(GetStockObject(SYSTEM_FONT)));
    EXPECT_EQ(Metrics(c.dc).tmHeight, 16);
    // The font is not selected again, so the stock handle must follow the profile at the time of
    // the call. 144 is 1.5 times the usual 96 dpi, and 16 * 1.5 = 24.
    detail::Dev().profile.dpi = 144;
    EXPECT_EQ(Metrics(c.dc).tmHeight, 24);
    EXPECT_EQ(GetDeviceCaps(c.dc, LOGPIXELSY), 144);

    detail::Dev().profile.useSyntheticSystemFont = true;
    // The other tests expect 8 by 16 cells under this name, so the numbers given here must take
    // effect. The height stays 12 although the dpi is still 144: the synthetic face is not scaled.
    ASSERT_TRUE(testfaces::RegisterMonoFace(testfaces::kMonoFace, {6, 5, 20, 12, 10}));
    const TEXTMETRICW tm = Metrics(c.dc);
    EXPECT_EQ(tm.tmHeight, 12);
    EXPECT_EQ(tm.tmAveCharWidth, 6);
    EXPECT_EQ(Extents(c.dc, u"a \t"), (std::vector<int>{6, 11, 31}));
    WCHAR name[LF_FACESIZE] = {};
    GetTextFaceW(c.dc, LF_FACESIZE, name);
    EXPECT_EQ(std::u16string(name), u"WF Test Mono");
}

TEST_F(GdiText, DrawTextLaysOutLines) {
    Canvas& c = With(Make(Font(u"WF Test Mono", 0)), 100, 100);
    // Single line: the rectangle's right side follows the text.
    RECT r{10, 10, 90, 90};
    // Three letters of 8 from the left edge at 10 end at 34, and one line of 16 from the top at 10
    // ends at 26. The return value is the text height alone.
    EXPECT_EQ(DrawTextW(c.dc, u"abc", -1, &r, DT_SINGLELINE | DT_CALCRECT), 16);
    EXPECT_EQ(r.right, 34);
    EXPECT_EQ(r.bottom, 26);
    EXPECT_EQ(c.Ink(), 0) << "DT_CALCRECT draws nothing";

    // Word breaks after the last blank that fits; a word wider than the rectangle is cut.
    r = RECT{0, 0, 48, 100};
    // Six letters fit into 48 pixels, which gives the lines "ab cd", "efghij", "klmn" and, after
    // the line break, "x".
    EXPECT_EQ(DrawTextW(c.dc, u"ab cd efghijklmn\r\nx", -1, &r, DT_WORDBREAK | DT_CALCRECT),
              4 * 16);
    EXPECT_EQ(r.right, 48);

    // Centred and right-aligned: where the first box's left edge lands.
    auto firstInk = [](const Canvas& k, int y) {
        for (int x = 0; x < k.surface.width; ++x)
            if (k.At(x, y) != kWhite) return x;
        return -1;
    };
    Canvas& centre = With(Make(Font(u"WF Test Mono", 0)), 100, 40);
    r = RECT{0, 0, 100, 40};
    // The spare height is 40 - 16 = 24, so the text starts at row 12, and the result counts from
    // the rectangle's top to the text's bottom. Across, (100 - 16) / 2 = 42, and the box starts
    // one pixel inside its cell.
    EXPECT_EQ(DrawTextW(centre.dc, u"AB", 2, &r, DT_SINGLELINE | DT_CENTER | DT_VCENTER), 12 + 16);
    EXPECT_EQ(firstInk(centre, 12 + 3), 42 + 1);
    Canvas& right = With(Make(Font(u"WF Test Mono", 0)), 100, 40);
    DrawTextW(right.dc, u"AB", 2, &r, DT_SINGLELINE | DT_RIGHT);
    EXPECT_EQ(firstInk(right, 3), 84 + 1);
}

TEST_F(GdiText, DrawTextPrefixesAndEllipsis) {
    Canvas& c = With(Make(Font(u"WF Test Mono", 0)), 100, 40);
    RECT r{0, 0, 100, 40};
    // "&Open" shows "Open" with O underlined on row ascent + 1; "&&" is one '&'.
    DrawTextW(c.dc, u"&Open", -1, &r, DT_SINGLELINE);
    // The underline covers exactly the first cell, columns 0 to 7.
    EXPECT_EQ(c.At(0, 14), kBlack);
    EXPECT_EQ(c.At(7, 14), kBlack);
    EXPECT_EQ(c.At(8, 14), kWhite);
    // DT_CALCRECT rewrites the rectangle, so each measurement gets its own copy.
    RECT calc = r;
    DrawTextW(c.dc, u"a&&b", -1, &calc, DT_SINGLELINE | DT_CALCRECT);
    EXPECT_EQ(calc.right, 24);
    calc = r;
    DrawTextW(c.dc, u"a&&b", -1, &calc, DT_SINGLELINE | DT_CALCRECT | DT_NOPREFIX);
    EXPECT_EQ(calc.right, 32);

    // Ellipsis: 10 characters into 50 pixels leave room for 3 and "...".
    Canvas& e = With(Make(Font(u"WF Test Mono", 0)), 100, 20);
    r = RECT{0, 0, 50, 20};
    // The dots take 3 * 8 = 24 of the 50 pixels, and the other 26 hold three letters. The result
    // ends at column 48, so a seventh letter, whose box would start at 49, must not show.
    DrawTextW(e.dc, u"ABCDEFGHIJ", -1, &r, DT_SINGLELINE | DT_END_ELLIPSIS);
    EXPECT_EQ(e.At(17, 3), kBlack) << "third letter";
    EXPECT_EQ(e.At(25, 3), kWhite) << "a dot is a small box";
    EXPECT_EQ(e.At(25, 12), kBlack);
    EXPECT_EQ(e.At(49, 3), kWhite);
}

TEST_F(GdiText, EnumeratesInstalledAndSyntheticFamilies) {
    std::vector<std::u16string> names;
    // The callback must convert to a plain function pointer, so it captures nothing and gets the
    // vector through the LPARAM. Returning nonzero asks for the next family.
    auto collect = [](const LOGFONTW* lf, const TEXTMETRICW*, DWORD, LPARAM p) -> int {
        reinterpret_cast<std::vector<std::u16string>*>(p)->push_back(lf->lfFaceName);
        return 1;
    };
    EnumFontFamiliesW(nullptr, nullptr, collect, reinterpret_cast<LPARAM>(&names));
    auto has = [&](std::u16string_view n) {
        return std::find(names.begin(), names.end(), n) != names.end();
    };
    EXPECT_TRUE(has(u"DejaVu Sans"));
    EXPECT_TRUE(has(u"WF Test Mono"));
    EXPECT_TRUE(has(u"WF Test Sans"));
    // A family counts once, even though it has both a regular and a bold face.
    EXPECT_EQ(std::count(names.begin(), names.end(), u"DejaVu Sans"), 1);

    int calls = 0;
    auto stop = [](const LOGFONTW*, const TEXTMETRICW*, DWORD, LPARAM p) -> int {
        ++*reinterpret_cast<int*>(p);
        return 0;
    };
    // A zero from the callback ends the enumeration at once and becomes the result.
    EXPECT_EQ(EnumFontFamiliesW(nullptr, nullptr, stop, reinterpret_cast<LPARAM>(&calls)), 0);
    EXPECT_EQ(calls, 1);
    names.clear();
    // The filter ignores case, and the name comes back in its registered spelling.
    EnumFontFamiliesW(nullptr, u"wf test sans", collect, reinterpret_cast<LPARAM>(&names));
    EXPECT_EQ(names, std::vector<std::u16string>{u"WF Test Sans"});
}

} // namespace
