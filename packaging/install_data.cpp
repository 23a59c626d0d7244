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

// ---- PNG with stored (uncompressed) deflate blocks: small icons, no library needed ----

std::uint32_t Crc(const std::uint8_t* p, std::size_t n, std::uint32_t c = 0xFFFFFFFFu) {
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
    for (std::size_t i = 0; i < n; ++i)
        c = table[(c ^ p[i]) & 0xFF] ^ (c >> 8);
    return c;
}

void Put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    for (int s = 24; s >= 0; s -= 8)
        out.push_back(static_cast<std::uint8_t>(v >> s));
}

void Chunk(std::vector<std::uint8_t>& png, const char* type,
           const std::vector<std::uint8_t>& data) {
    Put32(png, static_cast<std::uint32_t>(data.size()));
    std::vector<std::uint8_t> body(type, type + 4);
    body.insert(body.end(), data.begin(), data.end());
    png.insert(png.end(), body.begin(), body.end());
    Put32(png, Crc(body.data(), body.size()) ^ 0xFFFFFFFFu);
}

// RGBA rows, each led by filter byte 0, wrapped in zlib stored blocks.
std::vector<std::uint8_t> Png(int size, const std::vector<std::uint32_t>& argb) {
    std::vector<std::uint8_t> raw;
    for (int y = 0; y < size; ++y) {
        raw.push_back(0);
        for (int x = 0; x < size; ++x) {
            const std::uint32_t p = argb[static_cast<std::size_t>(y * size + x)];
            raw.insert(raw.end(),
                       {static_cast<std::uint8_t>(p >> 16), static_cast<std::uint8_t>(p >> 8),
                        static_cast<std::uint8_t>(p), static_cast<std::uint8_t>(p >> 24)});
        }
    }
    std::vector<std::uint8_t> z{0x78, 0x01};
    for (std::size_t at = 0; at < raw.size() || raw.empty();) {
        const std::size_t n = std::min<std::size_t>(65535, raw.size() - at);
        const bool last = at + n == raw.size();
        z.push_back(last ? 1 : 0);
        z.push_back(static_cast<std::uint8_t>(n));
        z.push_back(static_cast<std::uint8_t>(n >> 8));
        z.push_back(static_cast<std::uint8_t>(~n));
        z.push_back(static_cast<std::uint8_t>(~n >> 8));
        z.insert(z.end(), raw.begin() + static_cast<std::ptrdiff_t>(at),
                 raw.begin() + static_cast<std::ptrdiff_t>(at + n));
        at += n;
        if (last) break;
    }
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
    if (size % w == 0 && size % h == 0) {
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x)
                out[static_cast<std::size_t>(y * size + x)] =
                    icon.argb[(y * h / size) * w + x * w / size];
        return out;
    }
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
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
    if (!icon || icon->width <= 0 || icon->height <= 0) {
        std::fprintf(stderr, "wf_install_data: the resources hold no icon \"icon0\"\n");
        return 1;
    }
    for (int i = 2; i < argc; ++i) {
        const int size = std::atoi(argv[i]);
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
