/*
 * Assembles a TrueType file byte by byte. Each table is written big-endian into its own buffer and
 * stored under its four-letter tag in a map; the tables are then laid out after an offset table
 * and one directory record per table. The outlines are built first, because writing the glyph data
 * yields both the per-glyph offsets and the horizontal bounds the header table repeats. The
 * character map sends 'A' and 'V' to glyphs 1 and 2, and the kerning table holds one pair in each
 * order, so a reader that applies it spaces these two letters by the class's kerning constants.
 */
#include "TinyTrueTypeFont.h"

#include <map>
#include <vector>

namespace
{
// Appends integers most significant byte first, as every TrueType field is stored.
class BigEndianWriter
{
public:
    void u8 (int v) { bytes.push_back ((juce::uint8) v); }
    void u16 (int v)
    {
        u8 ((v >> 8) & 0xff);
        u8 (v & 0xff);
    }
    // Keeps the low 16 bits of the two's-complement value, e.g. kerningAV -100 becomes 0xff9c.
    void s16 (int v) { u16 (v & 0xffff); }
    void u32 (juce::uint32 v)
    {
        u16 ((int) (v >> 16));
        u16 ((int) (v & 0xffff));
    }
    void zeros (int n) { bytes.insert (bytes.end(), (size_t) n, 0); }
    void append (const std::vector<juce::uint8>& other) { bytes.insert (bytes.end(), other.begin(), other.end()); }
    void padTo4()
    {
        while (bytes.size() % 4 != 0)
            u8 (0);
    }
    size_t size() const { return bytes.size(); }

    std::vector<juce::uint8> bytes;
};

struct Glyph
{
    int advance;
    std::vector<std::pair<int, int>> points; // one closed contour of on-curve points
};

// Writes one simple glyph with a single contour and reports its bounds through the four
// references; an empty outline returns no bytes and leaves the bounds as they were.
std::vector<juce::uint8> glyphData (const Glyph& glyph, int& xMin, int& yMin, int& xMax, int& yMax)
{
    BigEndianWriter w;

    if (glyph.points.empty())
        return {};

    // Start outside any coordinate used here, so the first point sets all four bounds.
    xMin = yMin = 1 << 20;
    xMax = yMax = -(1 << 20);

    for (auto [x, y] : glyph.points)
    {
        xMin = juce::jmin (xMin, x);
        yMin = juce::jmin (yMin, y);
        xMax = juce::jmax (xMax, x);
        yMax = juce::jmax (yMax, y);
    }

    w.s16 (1);
    w.s16 (xMin);
    w.s16 (yMin);
    w.s16 (xMax);
    w.s16 (yMax);
    // Index of the contour's last point: the square's four points give 3.
    w.u16 ((int) glyph.points.size() - 1);
    w.u16 (0); // no instructions

    for (size_t i = 0; i < glyph.points.size(); ++i)
        w.u8 (0x01); // on curve, coordinates as 16-bit deltas

    // Each coordinate is stored as the change from the previous point, starting at 0. The square's
    // x values 50, 550, 550, 50 become 50, 500, 0, -500.
    int previous = 0;

    for (auto [x, y] : glyph.points)
    {
        w.s16 (x - previous);
        previous = x;
    }

    previous = 0;

    for (auto [x, y] : glyph.points)
    {
        w.s16 (y - previous);
        previous = y;
    }

    // An even length is needed because loca stores offsets halved. The square takes 34 bytes; the
    // triangle takes 29, padded to 30.
    while (w.size() % 2 != 0)
        w.u8 (0);

    return w.bytes;
}

// Widens each char to one 16-bit unit. That is enough for the plain ASCII names written here.
std::vector<juce::uint8> utf16 (const char* text)
{
    BigEndianWriter w;

    for (auto* c = text; *c != 0; ++c)
        w.u16 (*c);

    return w.bytes;
}
} // namespace

juce::MemoryBlock TinyTrueTypeFont::build (int macStyle)
{
    // Glyph 0 has no outline but still gets an advance. Glyphs 1 and 2 are the square and the
    // triangle that cmap points at.
    const std::vector<Glyph> glyphs {
        { 500, {} },
        { 600, { { 50, 0 }, { 550, 0 }, { 550, 700 }, { 50, 700 } } },
        { 650, { { 25, 700 }, { 325, 0 }, { 625, 700 } } },
    };

    const int numGlyphs = (int) glyphs.size();
    std::map<std::string, std::vector<juce::uint8>> tables;

    // glyf and loca
    int fontXMin = 0, fontYMin = 0, fontXMax = 0, fontYMax = 0;
    {
        BigEndianWriter glyf, loca;

        for (const auto& glyph : glyphs)
        {
            // Short loca format, so offsets are halved. The four entries come out as 0, 0, 17, 32:
            // the empty glyph takes no bytes, the square 34, the padded triangle 30.
            loca.u16 ((int) glyf.size() / 2);
            int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
            glyf.append (glyphData (glyph, x0, y0, x1, y1));

            // Skips the empty glyph, whose bounds glyphData left at 0. The totals also start at 0,
            // so the box always contains the origin.
            if (! glyph.points.empty())
            {
                fontXMin = juce::jmin (fontXMin, x0);
                fontYMin = juce::jmin (fontYMin, y0);
                fontXMax = juce::jmax (fontXMax, x1);
                fontYMax = juce::jmax (fontYMax, y1);
            }
        }

        loca.u16 ((int) glyf.size() / 2);
        tables["glyf"] = glyf.bytes;
        tables["loca"] = loca.bytes;
    }

    // A descent below the baseline, so the bounding box is not the glyphs' alone.
    fontYMin = -200;
    fontYMax = 800;

    {
        BigEndianWriter w;
        w.u32 (0x00010000);
        w.u32 (0x00010000);
        w.u32 (0); // checksum adjustment: FreeType does not check it
        w.u32 (0x5f0f3cf5);
        w.u16 (0x000b);
        w.u16 (unitsPerEm);
        w.zeros (16); // created, modified
        w.s16 (fontXMin);
        w.s16 (fontYMin);
        w.s16 (fontXMax);
        w.s16 (fontYMax);
        w.u16 (macStyle);
        w.u16 (8);
        w.s16 (2);
        w.s16 (0); // short loca offsets
        w.s16 (0);
        tables["head"] = w.bytes;
    }

    {
        BigEndianWriter w;
        w.u32 (0x00010000);
        // Ascent 800 and descent -200 match the box forced above. Further down, 650 is the widest
        // advance and 625 the triangle's rightmost x.
        w.s16 (800);
        w.s16 (-200);
        w.s16 (0);
        w.u16 (650);
        w.s16 (0);
        w.s16 (0);
        w.s16 (625);
        w.s16 (1);
        w.s16 (0);
        w.s16 (0);
        w.zeros (8);
        w.s16 (0);
        // Every glyph gets a full advance-and-bearing pair in hmtx, so this count equals the glyph
        // count.
        w.u16 (numGlyphs);
        tables["hhea"] = w.bytes;
    }

    {
        BigEndianWriter w;
        w.u32 (0x00010000);
        w.u16 (numGlyphs);
        // These match the square, the largest outline: four points on one contour.
        w.u16 (4); // max points
        w.u16 (1); // max contours
        w.u16 (0);
        w.u16 (0);
        w.u16 (2);
        w.zeros (18);
        tables["maxp"] = w.bytes;
    }

    {
        BigEndianWriter w;

        for (const auto& glyph : glyphs)
        {
            w.u16 (glyph.advance);
            w.s16 (glyph.points.empty() ? 0 : 25);
        }

        tables["hmtx"] = w.bytes;
    }

    {
        // Format 4: 'A' -> glyph 1, 'V' -> glyph 2, and the closing 0xffff segment.
        const int starts[] = { 'A', 'V', 0xffff };
        // Each segment covers one code, since start and end codes are equal. The glyph is the code
        // plus the delta modulo 65536: 'A' (65) + (1 - 65) = 1, 'V' (86) + (2 - 86) = 2, 0xffff +
        // 1 wraps to 0.
        const int deltas[] = { 1 - 'A', 2 - 'V', 1 };
        const int segCount = 3;

        BigEndianWriter sub;
        sub.u16 (4);
        // The length is 14 header bytes, 2 pad bytes and four arrays of segCount 16-bit values: 16
        // + 3 * 8 = 40.
        sub.u16 (16 + segCount * 8);
        sub.u16 (0);
        sub.u16 (segCount * 2);
        // For 3 segments the search fields are 4 (twice the largest power of two not above 3), 1
        // (its log2) and 2 (6 - 4).
        sub.u16 (4);
        sub.u16 (1);
        sub.u16 (2);

        for (auto s : starts)
            sub.u16 (s);

        sub.u16 (0);

        for (auto s : starts)
            sub.u16 (s);

        for (auto d : deltas)
            sub.s16 (d);

        // All range offsets are zero, so the delta alone maps each code.
        for (int i = 0; i < segCount; ++i)
            sub.u16 (0);

        BigEndianWriter w;
        w.u16 (0);
        w.u16 (1);
        w.u16 (3);
        w.u16 (1);
        // A single encoding record, whose subtable begins right after the 4-byte header and the
        // 8-byte record.
        w.u32 (12);
        w.append (sub.bytes);
        tables["cmap"] = w.bytes;
    }

    {
        BigEndianWriter w;
        w.u16 (0); // version
        w.u16 (1); // one subtable
        w.u16 (0);
        // The subtable is 6 bytes of header, 8 bytes of pair-search fields and 6 bytes per pair
        // for the 2 pairs: 26 bytes.
        w.u16 (6 + 8 + 2 * 6);
        w.u16 (0x0001); // horizontal, format 0
        w.u16 (2);
        w.u16 (12);
        w.u16 (1);
        w.u16 (0);
        // Pairs are sorted by left glyph, then right glyph, so (1,2) comes before (2,1) as a
        // binary search over pairs needs.
        w.u16 (1); // 'A' 'V'
        w.u16 (2);
        w.s16 (kerningAV);
        w.u16 (2); // 'V' 'A'
        w.u16 (1);
        w.s16 (kerningVA);
        tables["kern"] = w.bytes;
    }

    {
        const auto family = utf16 (familyName);
        // The subfamily name follows the bold and italic bits, e.g. macStyle 3 gives "Bold Italic"
        // and 0 gives "Regular".
        const auto style = utf16 ((macStyle & 3) == 3 ? "Bold Italic" : (macStyle & 1) != 0 ? "Bold"
                                                                    : (macStyle & 2) != 0   ? "Italic"
                                                                                            : "Regular");

        BigEndianWriter w;
        w.u16 (0);
        w.u16 (2);
        // Strings start after the 6-byte header and two 12-byte records. The family name sits at
        // offset 0 and the style name right after it.
        w.u16 (6 + 2 * 12);

        w.u16 (3);
        w.u16 (1);
        w.u16 (0x409);
        w.u16 (1);
        w.u16 ((int) family.size());
        w.u16 (0);

        w.u16 (3);
        w.u16 (1);
        w.u16 (0x409);
        w.u16 (2);
        w.u16 ((int) style.size());
        w.u16 ((int) family.size());

        w.append (family);
        w.append (style);
        tables["name"] = w.bytes;
    }

    {
        BigEndianWriter w;
        w.u32 (0x00030000);
        w.zeros (28);
        tables["post"] = w.bytes;
    }

    // The file: offset table, table records in tag order, then the tables 4-byte aligned.
    BigEndianWriter file;
    // std::map keeps the tags in byte order, which gives the sorted directory. With 10 tables the
    // loop ends at searchRange 8 and entrySelector 3, so 128, 3 and 32 are written.
    const int numTables = (int) tables.size();
    int searchRange = 1, entrySelector = 0;

    while (searchRange * 2 <= numTables)
    {
        searchRange *= 2;
        ++entrySelector;
    }

    file.u32 (0x00010000);
    file.u16 (numTables);
    file.u16 (searchRange * 16);
    file.u16 (entrySelector);
    file.u16 (numTables * 16 - searchRange * 16);

    // The first table begins after the 12-byte offset table and ten 16-byte records, at byte 172.
    auto offset = (juce::uint32) (12 + 16 * numTables);

    for (const auto& [tag, data] : tables)
    {
        for (auto c : tag)
            file.u8 (c);

        file.u32 (0);
        file.u32 (offset);
        file.u32 ((juce::uint32) data.size());
        // Each table's slot is rounded up to a multiple of 4, matching padTo4 in the loop that
        // writes the tables, so the recorded offsets land where the data goes.
        offset += (juce::uint32) ((data.size() + 3) & ~(size_t) 3);
    }

    for (const auto& [tag, data] : tables)
    {
        file.append (data);
        file.padTo4();
    }

    return { file.bytes.data(), file.bytes.size() };
}
