// Writes the files that are installed beside the binary from the program's own data, at build
// time, so they never drift from it: the icon "icon0" as PNG files of the sizes the desktop's
// icon theme wants, and the default qinsert.txt.
//   wf_install_data OUTDIR SIZE...   ->  OUTDIR/wrenfold-SIZE.png, OUTDIR/qinsert.txt
#include "config/program_folder.h"
#include "resources/resources.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

// ---- PNG, written here: small icons need no library ----

std::uint32_t Crc(const std::uint8_t* p, std::size_t n, std::uint32_t c = 0xFFFFFFFFu) {
    // The table is built once, at the first call: entry i is the CRC-32 remainder of the single
    // byte i, with the polynomial in reversed bit order. The function returns the running state
    // without the final inversion, which Chunk applies.
    static const std::array<std::uint32_t, 256> table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t i = 0; i < 256; ++i) {
            std::uint32_t v = i;
            for (int k = 0; k < 8; ++k)
                v = (v & 1) ? 0xEDB88320u ^ (v >> 1) : v >> 1;
            t[i] = v;
        }
        return t;
    }();
    // The state's low byte and the input byte together pick the entry that stands for eight
    // single-bit steps.
    for (std::size_t i = 0; i < n; ++i)
        c = table[(c ^ p[i]) & 0xFF] ^ (c >> 8);
    return c;
}

// Most significant byte first, as PNG fields and the zlib checksum need it: 0x01020304 is appended
// as 01 02 03 04.
void Put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    for (int s = 24; s >= 0; s -= 8)
        out.push_back(static_cast<std::uint8_t>(v >> s));
}

// Appends length, type, data and checksum. The length counts the data alone while the checksum
// covers type and data, so those two are joined first. type must point to at least four
// characters; with empty data the length is 0 and the checksum covers just the type.
void Chunk(std::vector<std::uint8_t>& png, const char* type,
           const std::vector<std::uint8_t>& data) {
    Put32(png, static_cast<std::uint32_t>(data.size()));
    std::vector<std::uint8_t> body(type, type + 4);
    body.insert(body.end(), data.begin(), data.end());
    png.insert(png.end(), body.begin(), body.end());
    Put32(png, Crc(body.data(), body.size()) ^ 0xFFFFFFFFu);
}

// ---- deflate with the fixed Huffman codes; matches are looked for one pixel back and one
// row up, which is where a drawn icon repeats itself ----

class BitWriter {
public:
    // Appends to the caller's vector, which must outlive the writer and may already hold bytes, as
    // it does when Png passes it with the zlib header in place.
    explicit BitWriter(std::vector<std::uint8_t>* out) : out_(out) {}
    void Bits(std::uint32_t value, int count) { // least significant bit first
        for (int i = 0; i < count; ++i)
            Bit((value >> i) & 1);
    }
    void Code(std::uint32_t code, int length) { // Huffman codes go most significant bit first
        for (int i = length - 1; i >= 0; --i)
            Bit((code >> i) & 1);
    }
    // Writes out a partly filled byte with its unused high bits zero, and adds nothing when no
    // bits are pending. It must be called at the end of the stream, or up to seven last bits are
    // lost.
    void Flush() {
        if (used_) out_->push_back(current_);
        current_ = 0;
        used_ = 0;
    }

private:
    // Bits fill a byte from its lowest position upwards, and the eighth one sends it out.
    void Bit(std::uint32_t bit) {
        current_ = static_cast<std::uint8_t>(current_ | (bit << used_));
        if (++used_ == 8) Flush();
    }
    std::vector<std::uint8_t>* out_;
    std::uint8_t current_ = 0;
    int used_ = 0;
};

// Also used for the end mark (256) and for length symbols (257 and up), not just for bytes. Each
// range has its own code length and first code: byte 65 becomes 0x30 + 65 = 0x71 in 8 bits, and
// symbol 256 becomes seven zero bits.
void Literal(BitWriter& w, int symbol) {
    if (symbol < 144)
        w.Code(0x30 + symbol, 8);
    else if (symbol < 256)
        w.Code(0x190 + symbol - 144, 9);
    else if (symbol < 280)
        w.Code(symbol - 256, 7);
    else
        w.Code(0xC0 + symbol - 280, 8);
}

// Needs a length of 3 to 258 and a distance of 1 to 32768, which Deflate ensures; a smaller value
// would walk the searches below off the front of their tables.
void Match(BitWriter& w, int length, int distance) {
    static const int kLengthBase[] = {3,  4,  5,  6,   7,   8,   9,   10,  11, 13,
                                      15, 17, 19, 23,  27,  31,  35,  43,  51, 59,
                                      67, 83, 99, 115, 131, 163, 195, 227, 258};
    static const int kLengthExtra[] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                       2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
    static const int kDistBase[] = {1,    2,    3,    4,    5,    7,    9,    13,    17,    25,
                                    33,   49,   65,   97,   129,  193,  257,  385,   513,   769,
                                    1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
    static const int kDistExtra[] = {0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,
                                     6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};
    // Searching from the top finds the largest base that fits. Length 20 stops at base 19 (index
    // 12), so symbol 269 is written, followed by the remainder 1 in two extra bits.
    int l = 28;
    while (kLengthBase[l] > length)
        --l;
    Literal(w, 257 + l);
    w.Bits(static_cast<std::uint32_t>(length - kLengthBase[l]), kLengthExtra[l]);
    // Distance 65, one row of a 16-pixel icon, stops at index 12 with remainder 0 in five extra
    // bits.
    int d = 29;
    while (kDistBase[d] > distance)
        --d;
    // Distance codes have a fixed five bits but still go most significant bit first, unlike the
    // extra bits after them.
    w.Code(static_cast<std::uint32_t>(d), 5);
    w.Bits(static_cast<std::uint32_t>(distance - kDistBase[d]), kDistExtra[d]);
}

void Deflate(const std::vector<std::uint8_t>& in, std::size_t stride,
             std::vector<std::uint8_t>* out) {
    BitWriter w(out);
    // Header bits go lowest first: 1, then 1 and 0, so the first byte starts out as 0x03.
    w.Bits(1, 1); // the last block
    w.Bits(1, 2); // fixed codes
    // Four bytes are one pixel; stride is a whole row with its filter byte, 129 for 32 pixels.
    const std::size_t distances[] = {4, stride};
    for (std::size_t i = 0; i < in.size();) {
        std::size_t best = 0, bestDistance = 0;
        for (std::size_t d : distances) {
            // A match may not start before the data, nor reach back further than deflate's 32 KiB
            // window.
            if (d > i || d > 32768) continue;
            std::size_t n = 0;
            // The match may run on into the bytes it is itself producing, as a decoder copies them
            // one by one. A run of one colour is thus a single pixel followed by long matches at
            // distance 4. The format allows at most 258 bytes per match.
            while (n < 258 && i + n < in.size() && in[i + n] == in[i + n - d])
                ++n;
            // On a tie the first candidate stays, which is the nearer one for any row longer than
            // a pixel.
            if (n > best) {
                best = n;
                bestDistance = d;
            }
        }
        // Three bytes is the shortest match the format can express.
        if (best >= 3) {
            Match(w, static_cast<int>(best), static_cast<int>(bestDistance));
            i += best;
        } else {
            Literal(w, in[i]);
            ++i;
        }
    }
    Literal(w, 256);
    w.Flush();
}

// RGBA rows, each led by filter byte 0, deflated in a zlib stream.
std::vector<std::uint8_t> Png(int size, const std::vector<std::uint32_t>& argb) {
    std::vector<std::uint8_t> raw;
    for (int y = 0; y < size; ++y) {
        raw.push_back(0);
        for (int x = 0; x < size; ++x) {
            const std::uint32_t p = argb[static_cast<std::size_t>(y * size + x)];
            // From 0xAARRGGBB to the byte order R, G, B, A: 0x80FF0000 gives FF 00 00 80.
            raw.insert(raw.end(),
                       {static_cast<std::uint8_t>(p >> 16), static_cast<std::uint8_t>(p >> 8),
                        static_cast<std::uint8_t>(p), static_cast<std::uint8_t>(p >> 24)});
        }
    }
    std::vector<std::uint8_t> z{0x78, 0x01};
    Deflate(raw, static_cast<std::size_t>(size) * 4 + 1, &z);
    // Adler-32 over the rows before compression, filter bytes included. Reducing at every step
    // keeps both sums small enough to be packed into 16 bits each.
    std::uint32_t a = 1, b = 0;
    for (std::uint8_t c : raw) {
        a = (a + c) % 65521;
        b = (b + a) % 65521;
    }
    Put32(z, (b << 16) | a);

    std::vector<std::uint8_t> png{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<std::uint8_t> header;
    Put32(header, static_cast<std::uint32_t>(size));
    Put32(header, static_cast<std::uint32_t>(size));
    header.insert(header.end(), {8, 6, 0, 0, 0}); // 8-bit RGBA
    Chunk(png, "IHDR", header);
    Chunk(png, "IDAT", z);
    Chunk(png, "IEND", {});
    return png;
}

// ---- scaling: whole multiples keep the drawn pixels sharp; other sizes average the area
// each new pixel covers, with premultiplied alpha so that transparent pixels add no colour ----

std::vector<std::uint32_t> Scale(const ce::IconResource& icon, int size) {
    std::vector<std::uint32_t> out(static_cast<std::size_t>(size * size));
    const int w = icon.width, h = icon.height;
    // Both sides must divide evenly. Each drawn pixel then becomes a block: from 32 to 64, column
    // 5 reads source column 5 * 32 / 64 = 2.
    if (size % w == 0 && size % h == 0) {
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x)
                out[static_cast<std::size_t>(y * size + x)] =
                    icon.argb[(y * h / size) * w + x * w / size];
        return out;
    }
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            // The source span under the new pixel, in fractions. From 32 to 24, column 1 covers
            // 1.33 to 2.67, so source columns 1 and 2 each count with about 0.67.
            const double x0 = double(x) * w / size, x1 = double(x + 1) * w / size;
            const double y0 = double(y) * h / size, y1 = double(y + 1) * h / size;
            double sum[4] = {0, 0, 0, 0}, area = 0;
            for (int sy = int(y0); sy < h && sy < y1; ++sy) {
                const double fy = std::min<double>(sy + 1, y1) - std::max<double>(sy, y0);
                for (int sx = int(x0); sx < w && sx < x1; ++sx) {
                    const double f = fy * (std::min<double>(sx + 1, x1) - std::max<double>(sx, x0));
                    const std::uint32_t p = icon.argb[sy * w + sx];
                    const double alpha = (p >> 24) / 255.0;
                    sum[0] += f * alpha;
                    sum[1] += f * alpha * ((p >> 16) & 0xFF);
                    sum[2] += f * alpha * ((p >> 8) & 0xFF);
                    sum[3] += f * alpha * (p & 0xFF);
                    area += f;
                }
            }
            const double alpha = sum[0] / area;
            std::uint32_t p = 0;
            // Alpha is averaged over the area but colour over the alpha weight. Opaque red and a
            // fully transparent pixel in equal parts give 0x80FF0000: half as opaque, still full
            // red. With no alpha at all the division would be by zero, so the pixel stays 0.
            if (alpha > 0) {
                auto channel = [&](double v) {
                    return static_cast<std::uint32_t>(std::min(255.0, v / sum[0] + 0.5));
                };
                p = (static_cast<std::uint32_t>(alpha * 255 + 0.5) << 24) |
                    (channel(sum[1]) << 16) | (channel(sum[2]) << 8) | channel(sum[3]);
            }
            out[static_cast<std::size_t>(y * size + x)] = p;
        }
    }
    return out;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: wf_install_data OUTDIR SIZE...\n");
        return 2;
    }
    const ce::IconResource* icon = nullptr;
    for (const ce::IconResource& i : wf::res::ProgramResources().icons)
        if (i.name && std::u16string(i.name) == u"icon0") icon = &i;
    // Scale divides by both dimensions, so zero must not get through.
    if (!icon || icon->width <= 0 || icon->height <= 0) {
        std::fprintf(stderr, "wf_install_data: the resources hold no icon \"icon0\"\n");
        return 1;
    }
    for (int i = 2; i < argc; ++i) {
        const int size = std::atoi(argv[i]);
        // Text that is not a number reads as 0 and is refused here. The upper limit keeps size *
        // size well within int. Files written for earlier sizes stay when a later one fails.
        if (size < 8 || size > 1024) {
            std::fprintf(stderr, "wf_install_data: bad size %s\n", argv[i]);
            return 2;
        }
        const std::vector<std::uint8_t> png = Png(size, Scale(*icon, size));
        const std::string path = std::string(argv[1]) + "/wrenfold-" + argv[i] + ".png";
        std::ofstream f(path, std::ios::binary);
        f.write(reinterpret_cast<const char*>(png.data()),
                static_cast<std::streamsize>(png.size()));
        if (!f) {
            std::fprintf(stderr, "wf_install_data: cannot write %s\n", path.c_str());
            return 1;
        }
    }
    const std::string qinsert = wf::DefaultQuickInsertFile();
    std::ofstream q(std::string(argv[1]) + "/qinsert.txt", std::ios::binary);
    q.write(qinsert.data(), static_cast<std::streamsize>(qinsert.size()));
    if (!q) {
        std::fprintf(stderr, "wf_install_data: cannot write qinsert.txt\n");
        return 1;
    }
    return 0;
}
