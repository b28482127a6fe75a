// The file formats of an issue: setup words, menu records, article files and the two PCX
// pictures, each against the bytes the reader expects.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "testing/temp_dir.h"
#include "tools/formats/article_source.h"
#include "tools/formats/diag.h"
#include "tools/formats/menu_source.h"
#include "tools/formats/picture.h"
#include "tools/formats/setup_file.h"

using qt_test::TempDir;

namespace {

using namespace nk96tools;
using Bytes = std::vector<uint8_t>;

// Turns encoded bytes into a string so the expected file contents can be written as literals with
// escapes.
std::string text(const Bytes& b) {
    return std::string(b.begin(), b.end());
}

// Word 1 is 5 0 and word 2 is 220 0 (220 fits in the low byte). A 19th byte is ignored, and 17
// bytes are one short of the minimum, so they throw.
TEST(SetupFile, DefaultsAreNineLittleEndianWords) {
    Bytes b = encodeSetup(defaultSetup());
    EXPECT_EQ(b, (Bytes{5, 0, 220, 0, 5, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0}));
    EXPECT_EQ(decodeSetup(b, "s").words, defaultSetup().words);
    Bytes longer = b;
    longer.push_back(9);
    EXPECT_EQ(decodeSetup(longer, "s").words, defaultSetup().words);
    EXPECT_THROW(decodeSetup(Bytes(b.begin(), b.end() - 1), "s"), FormatError);
    EXPECT_NE(describeSetup(defaultSetup()).find("BLASTER=A220 I5 D1 T4"), std::string::npos);
}

// "port 0x240" stores 240, and words 5, 6 and 9 stay 0 from the defaults.
TEST(SetupFile, NamedSettings) {
    SetupWords s = parseSetupLine("device gus, port 0x240, irq 11, dma 5, music 3, window instant",
                                  "issue.txt", 7);
    EXPECT_EQ(s.words, (std::array<uint16_t, 9>{6, 240, 11, 5, 0, 0, 3, 1, 0}));
    EXPECT_EQ(parseSetupLine(formatSetupLine(s), "f", 1).words, s.words);
    struct Bad {
        const char* line;
        const char* says;
    };
    // Each bad line must throw, and its text must carry both "issue.txt:7: " and the phrase that
    // names the fault.
    for (Bad bad : {Bad{"device 8", "device must be"}, Bad{"port 2A0", "only digits"},
                    Bad{"irq 16", "irq must be"}, Bad{"music 256", "music must be"},
                    Bad{"window slow", "animated or instant"}, Bad{"volume 3", "unknown setting"},
                    Bad{"dma", "no value"}}) {
        try {
            parseSetupLine(bad.line, "issue.txt", 7);
            ADD_FAILURE() << bad.line;
        } catch (const FormatError& e) {
            EXPECT_NE(std::string(e.what()).find("issue.txt:7: "), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find(bad.says), std::string::npos) << e.what();
        }
    }
}

// The expected records begin with a nameless level-1 record ahead of "Kurse". Articles are
// numbered by first appearance: a.txt is 1, b.txt takes its explicit 7, c.txt then gets 8, and the
// second a.txt reuses 1, giving three articles.
TEST(MenuSource, RecordsNumbersAndLayout) {
    Warnings w;
    MenuSource m = parseMenuSource(
        "# comment\n"
        "Kurse\n"
        "  Erster -> a.txt\n"
        "  Tiefer\n"
        "    Zweiter -> b.txt #7\n"
        "    Nochmal -> a.txt\n"
        "  Dritter -> c.txt\n"
        "Leer\n",
        "menu.txt", w);
    ASSERT_EQ(m.records.size(), 8u);
    struct R {
        int level;
        const char* name;
        int article;
    };
    R expected[] = {{1, "", 0},        {1, "Kurse", 0},   {2, "Erster", 1},  {2, "Tiefer", 0},
                    {3, "Zweiter", 7}, {3, "Nochmal", 1}, {2, "Dritter", 8}, {1, "Leer", 0}};
    for (size_t i = 0; i < 8; ++i) {
        EXPECT_EQ(m.records[i].level, expected[i].level) << i;
        EXPECT_EQ(m.records[i].nameText(), expected[i].name) << i;
        EXPECT_EQ(m.records[i].article, expected[i].article) << i;
    }
    EXPECT_EQ(m.articles.size(), 3u);
    ASSERT_EQ(w.size(), 1u);  // "Leer" opens nothing
    EXPECT_NE(w[0].find("menu.txt:8:"), std::string::npos);

    // Records are 24 bytes each. Within a record: byte 0 is the level, byte 1 the name length, the
    // name follows zero-padded, and bytes 22 and 23 hold the article low byte first.
    Bytes file = encodeMenuFile(m.records);
    ASSERT_EQ(file.size(), 8 * 24u);
    // Record 5: level 3, "Zweiter" as a counted string padded with zeros, article 7 LE.
    const uint8_t* r = file.data() + 4 * 24;
    EXPECT_EQ(r[0], 3);
    EXPECT_EQ(r[1], 7);
    EXPECT_EQ(std::string(r + 2, r + 9), "Zweiter");
    EXPECT_EQ(r[9], 0);
    EXPECT_EQ(r[22], 7);
    EXPECT_EQ(r[23], 0);
    EXPECT_EQ(decodeMenuFile(file, "m"), m.records);
    // 25 bytes is not a whole number of records, and 151 records is one more than the 150 that are
    // allowed.
    EXPECT_THROW(decodeMenuFile(Bytes(25), "m"), FormatError);
    EXPECT_THROW(decodeMenuFile(Bytes(151 * 24), "m"), FormatError);
    EXPECT_NO_THROW(decodeMenuFile(Bytes(150 * 24), "m"));
}

TEST(MenuSource, BrokenInvariantsNameTheLine) {
    std::string many = "A\n";
    for (int i = 0; i < 149; ++i) many += "  E" + std::to_string(i) + " -> x.txt\n";
    struct Case {
        std::string source;
        int line;
        const char* says;
    };
    Case cases[] = {
        {"A\n  Einundzwanzig Zeichen -> x.txt\n", 2, "at most 20"},
        {"Neunzehn Zeichen!!!\n", 1, "at most 18"},
        {"A\n  B\n      C -> x.txt\n", 3, "skipped level"},
        {"A\nB\nC\nD\nE\n", 5, "fifth entry"},
        {"A\n  B -> x.txt\n    C -> y.txt\n", 3, "cannot have a sub-menu"},
        {"A\n   B\n", 2, "two blanks per level"},
        {"A\n\tB\n", 2, "not tabs"},
        {"  A\n", 1, "must not be indented"},
        {"A\n  B\n    C\n      D\n        E\n", 5, "four levels"},
        {"A\n  Name \xE2\x82\xAC -> x.txt\n", 2, "no code page 437 form"},
        {std::string("A\n  L\0ck -> x.txt\n", 17), 2, "control character (code 0)"},
        {"A\n  B\tC\n", 2, "control character (code 9)"},
        {"A\n  B -> #x.txt #7\n", 2, "where an article number starts"},
        {"A\n  B -> x.txt\n  C -> alt #y.txt #8\n", 3, "where an article number starts"},
        {many, 150, "at most 150 records"},
    };
    // Every message must start with "menu.txt:<line>: " and contain the expected phrase.
    for (const Case& c : cases) {
        Warnings w;
        try {
            parseMenuSource(c.source, "menu.txt", w);
            ADD_FAILURE() << "accepted: " << c.source.substr(0, 40);
        } catch (const FormatError& e) {
            std::string msg = e.what();
            EXPECT_EQ(msg.rfind("menu.txt:" + std::to_string(c.line) + ": ", 0), 0u) << msg;
            EXPECT_NE(msg.find(c.says), std::string::npos) << msg;
        }
    }
    // The limits themselves are allowed: 150 records, 20 and 18 characters, four roots.
    Warnings w;
    // Cutting the text before "  E148" drops the last entry and leaves exactly 150 records.
    many.resize(many.rfind("  E148"));
    EXPECT_EQ(parseMenuSource(many, "menu.txt", w).records.size(), 150u);
    EXPECT_NO_THROW(parseMenuSource(
        "Achtzehn Zeichen!!\n  Zwanzig Zeichen ganz -> x.txt\nB\nC\nD\n", "menu.txt", w));
}

TEST(MenuSource, FormatReadsBackToTheSameRecords) {
    Warnings w;
    MenuSource m = parseMenuSource(
        "@first 1 0 Unsichtbar\nA\n  B -> x.txt\n  C -> #40\n  D -> y.txt\n  E -> x.txt\n", "m", w);
    std::string back = formatMenuSource(m.records, {{1, "x.txt"}, {41, "y.txt"}});
    EXPECT_EQ(parseMenuSource(back, "m", w).records, m.records) << back;
}

TEST(ArticleSource, MarkupHeaderEocAndCodePageLines) {
    Bytes b = compileArticle(
        "Titel {gelb}gelb{/} und {weiß}weiß{/}\n\nÄrger {{ mit Klammern\n"
        "{türkis}ganze Zeile{/}   \n",
        "a.txt");
    // Header entries read as column/line/colour: "gelb" starts in column 7 with colour 5. The
    // blank in column 11 keeps colour 5, so the return to 4 is at column 12. ß and Ä become code
    // page 437 bytes, "{{" becomes "{", and the trailing blanks are dropped.
    EXPECT_EQ(text(b),
              "7/1/5\r\n12/1/4\r\n16/1/7\r\n1/4/3\r\nEOC\r\n"
              "Titel gelb und wei\xE1\r\n\r\n\x8Erger { mit Klammern\r\nganze Zeile\r\n");
    // Blanks take the colour before them, so a coloured run over several words is one entry.
    EXPECT_EQ(text(compileArticle("{5}a b{/} c\n", "a")), "1/1/5\r\n5/1/4\r\nEOC\r\na b c\r\n");
    // Tags nest and carry over lines; every line starts its own colour entry.
    EXPECT_EQ(text(compileArticle("{gelb}x {rot}y{/} z\nw{/}\n", "a")),
              "1/1/5\r\n3/1/4\r\n5/1/5\r\n1/2/5\r\nEOC\r\nx y z\r\nw\r\n");
    EXPECT_EQ(text(compileArticle("", "a")), "EOC\r\n");
    // 5 bytes of "EOC\r\n" plus 65 characters and CRLF: 65 is the longest line allowed, and 66
    // fails below.
    EXPECT_EQ(compileArticle(std::string(65, 'x'), "a").size(), 5u + 67u);
}

TEST(ArticleSource, FaultsNameTheLine) {
    std::string thousand, markup;
    for (int i = 0; i < 1000; ++i) thousand += "z\n";
    // Each line gives two entries, a coloured "a" and a return to the default at the blank, so 127
    // lines give 254 and one more such line gives 256.
    for (int i = 0; i < 127; ++i) markup += "{gelb}a{/} b\n";  // 254 entries
    struct Case {
        std::string source;
        int line;
        const char* says;
    };
    Case cases[] = {
        {"gut\n" + std::string(66, 'x') + "\n", 2, "66 characters"},
        {"{lila}x{/}\n", 1, "unknown tag {lila}"},
        {"\xE2\x82\xAC 5\n", 1, "no code page 437 form"},
        {"a \xE2\x86\x92 b\n", 1, "ends a DOS text file"},
        {"\xE2\x99\xAA\n", 1, "breaks the line"},
        {"a\tb\n", 1, "a tab"},
        {thousand + "zu viel\n", 1001, "at most 1000 lines"},
        {markup + "{gelb}a{/} b\n", 128, "at most 255"},
        {"x\n{gelb}offen\nweiter\n", 2, "never closed"},
        {"{/}\n", 1, "none is open"},
        {"a {gelb b\n", 1, "not closed with '}'"},
    };
    for (const Case& c : cases) {
        try {
            compileArticle(c.source, "artikel.txt");
            ADD_FAILURE() << "accepted: " << c.source.substr(0, 30);
        } catch (const FormatError& e) {
            std::string msg = e.what();
            EXPECT_EQ(msg.rfind("artikel.txt:" + std::to_string(c.line) + ": ", 0), 0u) << msg;
            EXPECT_NE(msg.find(c.says), std::string::npos) << msg;
        }
    }
    EXPECT_NO_THROW(compileArticle(thousand, "a"));
    // A final "{gelb}a{/}" adds only the single coloured entry, reaching exactly 255.
    EXPECT_NO_THROW(compileArticle(markup + "{gelb}a{/}", "a"));  // 255 entries exactly
}

TEST(ArticleSource, DecompileGivesSourceThatCompilesToTheSameBytes) {
    Bytes b = compileArticle("{gelb}Kopf{/}\n{{x} {blau}b{/}{grün}g{/} ¶ ☺\n\n", "a");
    auto source = decompileArticle(b);
    ASSERT_TRUE(source);
    EXPECT_EQ(compileArticle(*source, "a"), b);
    // Files our tags cannot give back: unsorted or odd markup, no EOC, lone line feeds.
    for (const char* raw :
         {"2/1/5\r\n1/1/5\r\nEOC\r\nabc\r\n", "0005/1/5\r\nEOC\r\nabc\r\n",
          "5/1/9\r\nEOC\r\nabcdef\r\n", "abc\r\n", "EOC\r\na\nb\r\n", "EOC\r\nabc"}) {
        Bytes r(raw, raw + std::string(raw).size());
        auto s = decompileArticle(r);
        if (s) {
            EXPECT_NE(compileArticle(*s, "a"), r) << raw;
        }
    }
}

// Pixels repeat in runs of three along x and shift by 7 per row. Palette entry c is (4c mod 256,
// 255 - c, 9), so entry 200 has red 32.
IndexedImage image(int w, int h, int colours) {
    IndexedImage img;
    img.width = w;
    img.height = h;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.pixels.push_back(static_cast<uint8_t>((x / 3 + y * 7) % colours));
    for (int c = 0; c < colours; ++c)
        img.palette.push_back({static_cast<uint8_t>(c * 4), static_cast<uint8_t>(255 - c), 9});
    return img;
}

TEST(Pcx, SixteenColoursInFourPlanesRunsStopAtEachPlaneLine) {
    // One colour makes every index 0, and the palette is padded to the 16 entries the format
    // stores.
    IndexedImage black = image(640, 2, 1);
    black.palette.resize(16);
    Bytes pcx = encodePcx16(black);
    ASSERT_EQ(pcx.size(), 128u + 2 * 4 * 4);
    EXPECT_EQ(pcx[0], 10);
    EXPECT_EQ(pcx[3], 1);
    EXPECT_EQ(pcx[65], 4);
    EXPECT_EQ(pcx[66] | (pcx[67] << 8), 80);
    // The byte 0xC0 plus a count marks a run, so 0xFF is 63 zeros and 0xD1 is 17 more. The runs
    // restart at each of the 2 × 4 plane lines.
    for (size_t line = 0; line < 8; ++line)  // 80 zero bytes: a run of 63 and one of 17
        EXPECT_EQ(Bytes(pcx.begin() + 128 + 4 * line, pcx.begin() + 132 + 4 * line),
                  (Bytes{0xFF, 0x00, 0xD1, 0x00}));

    // 801 rows lies between the 480 and 819 row limits of a main picture.
    IndexedImage img = image(640, 801, 16);
    Bytes encoded = encodePcx16(img);
    IndexedImage back = decodePcx16(encoded, "p");
    EXPECT_EQ(back.pixels, img.pixels);
    EXPECT_EQ(back.palette, img.palette);
    EXPECT_EQ(encodePcx16(back), encoded);
    Bytes cut(encoded.begin(), encoded.end() - 10);
    EXPECT_THROW(decodePcx16(cut, "p"), FormatError);
}

TEST(Pcx, TwoHundredFiftySixColoursWithTheClosingPalette) {
    IndexedImage img = image(640, 480, 256);
    // Byte values of 0xC0 and above would read as run counts, so even a lone one is written with a
    // count byte.
    img.pixels[5] = 0xC7;  // a single byte of 0xC0 or more needs a count byte of its own
    Bytes pcx = encodePcx256(img);
    ASSERT_GE(pcx.size(), 128u + 769u);
    EXPECT_EQ(pcx[3], 8);
    EXPECT_EQ(pcx[65], 1);
    // The 0x0C marker sits right before the 768 palette bytes; entry 200's red is 800 mod 256 =
    // 32.
    EXPECT_EQ(pcx[pcx.size() - 769], 0x0C);
    EXPECT_EQ(pcx[pcx.size() - 768 + 3 * 200], 200 * 4 % 256);
    EXPECT_EQ(decodePcx256(pcx, "t").pixels, img.pixels);
    pcx[pcx.size() - 769] = 0;
    EXPECT_THROW(decodePcx256(pcx, "t"), FormatError);
}

TEST(Png, ColourCountsAndSizesAreChecked) {
    namespace fs = std::filesystem;
    TempDir temp("png_test");
    const fs::path& dir = temp.path;
    std::string p16 = (dir / "p16.png").string(), p17 = (dir / "p17.png").string();
    writePng(p16, image(640, 801, 16));
    writePng(p17, image(640, 801, 17));
    // 16 colours is the limit for a main picture, so p16 loads and p17 is refused with its colour
    // count named.
    IndexedImage ok = readPng(p16, 16, "main");
    EXPECT_EQ(ok.pixels, image(640, 801, 16).pixels);
    EXPECT_NO_THROW(checkMainPicture(ok, "main"));
    try {
        readPng(p17, 16, "issue.txt:3: p17.png");
        ADD_FAILURE();
    } catch (const FormatError& e) {
        EXPECT_NE(std::string(e.what()).find("17 colours"), std::string::npos) << e.what();
    }
    // 820 rows exceeds 819, 320 is not the 640 width, and a title picture may not exceed 480 rows.
    EXPECT_THROW(checkMainPicture(image(640, 820, 16), "m"), FormatError);
    EXPECT_THROW(checkMainPicture(image(320, 801, 16), "m"), FormatError);
    EXPECT_THROW(checkTitlePicture(image(640, 481, 16), "t"), FormatError);
    EXPECT_THROW(readPng((dir / "none.png").string(), 16, "x"), FormatError);
}

}  // namespace
