// Built-in synthetic font faces with exact metrics, so that tests and screenshots can state
// pixel positions exactly. CreateFontIndirectW selects one by its face name (compared without
// regard to ASCII case); their metrics, not lfHeight, decide their size. lfWeight >= 550
// reports tmWeight 700 and draws thicker boxes; nothing else of the LOGFONT changes them
// (lfUnderline and lfStrikeOut still draw their lines).
//
// Glyphs: every character that is not a blank draws a 1-pixel outline box in the text colour
// (filled when it is at most 2 pixels wide or high), columns [x + 1, x + w - 1) of its cell of
// advance w (the whole cell when w < 3). Rows, with the baseline at ascent from the cell's top
// (the first row below the box):
//   tall  (A-Z, 0-9, b d f h k l t, Cyrillic capitals, б, and characters outside ASCII and
//          Cyrillic):                      [baseline - (ascent - ascent / 4), baseline)
//   short (other letters):                 [baseline - (ascent + 1) / 2, baseline)
//   small (ASCII punctuation and symbols): [baseline - max(1, ascent / 4), baseline)
//   letters with descenders (g j p q y, р у д ф ц щ) extend the box down to baseline +
//   descent - 1. Bold boxes have doubled left and right edges.
// Blanks draw nothing: space, tab, every other C0 control character, U+007F and the hidden
// blanks U+FFFF and U+FFFE. The underline (lfUnderline) is the row baseline + 1 (baseline
// when descent < 2), full cell width.
#pragma once

#include <string>

namespace ce::testfaces {

// A monospaced face. Widths as GetTextExtentExPointW reports them:
//   U+0009 tab                                         tabWidth
//   U+0020 space, the hidden blanks U+FFFF and U+FFFE,
//   every other C0 control character and U+007F        spaceWidth
//   every other character (a surrogate pair counts
//   as one, on its first unit; the second adds 0)      charWidth
// TEXTMETRICW: tmHeight = height, tmAscent = ascent, tmDescent = height - ascent,
// tmInternalLeading = tmExternalLeading = 0, tmAveCharWidth = charWidth,
// tmMaxCharWidth = max(charWidth, spaceWidth), fixed pitch, FF_MODERN.
struct MonoMetrics {
    int charWidth = 8;
    int spaceWidth = 8;
    int tabWidth = 8;
    int height = 16;
    int ascent = 13;
};

// Always registered with the default MonoMetrics; the device's system font when the profile
// asks for a synthetic one.
inline constexpr char16_t kMonoFace[] = u"WF Test Mono";

// The proportional face. Widths:
//   U+0020 space, the hidden blanks, C0 controls other than tab, U+007F     4
//   U+0009 tab                                                             16
//   i j l I . , : ; ! ' |                                                   3
//   f r t ( ) [ ]                                                           5
//   m w M W, Cyrillic ж ш щ ю Ж Ш Щ Ю                                      11
//   other A-Z                                                               9
//   other a-z, 0-9                                                          7
//   other printable ASCII                                                   6
//   Cyrillic U+0400-U+042F                                                  9
//   Cyrillic U+0430-U+045F                                                  7
//   Cyrillic U+0460-U+04FF                                                  8
//   any other character of the BMP (a lone surrogate counts as U+FFFD)      8
//   a character beyond the BMP (on the pair's first unit; the second adds 0) 12
// TEXTMETRICW: tmHeight 16, tmAscent 13, tmDescent 3, tmInternalLeading 3,
// tmExternalLeading 0, tmAveCharWidth 7, tmMaxCharWidth 12, variable pitch, FF_SWISS.
inline constexpr char16_t kSansFace[] = u"WF Test Sans";
int SansAdvance(char32_t cp);

// Registers a monospaced face under name, or changes the metrics of one registered before
// (kMonoFace included). Fonts created earlier keep the metrics they were created with; the
// stock fonts follow. False (and nothing changes) for an empty name or one longer than 31
// units, the name of the proportional face, a charWidth or height below 1, a negative width,
// an ascent outside [0, height], or any value above 1000.
bool RegisterMonoFace(const std::u16string& name, const MonoMetrics& metrics = {});

// Forgets the faces tests registered and restores kMonoFace's default metrics.
void ResetFaces();

} // namespace ce::testfaces
