/*
 * Tests for ElementOnlyXml, the guard that decides whether a text holds nothing but elements and
 * attributes, checked against the framework's own XML parser. A fixed table compares isElementOnly
 * on each text as a String and on the same bytes after writing them to a file and reading them
 * through loadFileText. RandomXmlText then feeds a seeded run of generated texts to the guard on a
 * small-stack thread, and every accepted text must parse no deeper than the limit, with end tags
 * that match. Finally each crashingShapes entry is loaded as the archive, the settings and the
 * header layout in a child process, indexed by the test parameter.
 */
#include "app/MainAppWindow.h"
#include "app/TableComponent.h"
#include "app/TarnwickApplication.h"
#include "results/HeaderLayout.h"
#include "results/ResultTableModel.h"
#include "storage/SafeFileWriter.h"
#include "storage/SettingsFileGuard.h"
#include "storage/ElementOnlyXml.h"
#include "support/ChildTestRun.h"
#include "support/SampleResults.h"

#include <gtest/gtest.h>

#include <functional>
#include <iostream>
#include <string>
#include <vector>

namespace
{
// The bytes exactly as given, even where they are no valid UTF-8.
juce::String rawText (const std::string& bytes)
{
    return juce::String (juce::CharPointer_UTF8 (bytes.data()), juce::CharPointer_UTF8 (bytes.data() + bytes.size()));
}

std::string repeated (const std::string& piece, int times)
{
    // Reserving first avoids regrowing the string while the crash shapes build 200000 copies;
    // times 0 gives an empty string, and repeated ("<a>", 3) gives "<a><a><a>".
    std::string s;
    s.reserve (piece.size() * (size_t) times);

    for (int i = 0; i < times; ++i)
        s += piece;

    return s;
}

std::string nested (int depth, const std::string& inside = {})
{
    // nested (2, "<b/>") gives "<a><a><b/></a></a>", three levels deep, so nested (255, "<b/>")
    // sits exactly at a 256 limit and nested (256, "<b/>") one past it.
    return repeated ("<a>", depth) + inside + repeated ("</a>", depth);
}

// Distinct attributes n0="0" to n<count - 1>.
std::string attributes (int count)
{
    std::string s;

    // Each attribute carries its own leading space, so attributes (2) gives ` n0="0" n1="1"` and
    // can follow a tag name directly.
    for (int i = 0; i < count; ++i)
        s += " n" + std::to_string (i) + "=\"" + std::to_string (i) + "\"";

    return s;
}

// The deepest nesting of elements (text nodes not counted), without recursion.
int elementDepth (const juce::XmlElement& root)
{
    // An explicit stack of element and depth pairs, the root at depth 1; "<a><b/></a>" gives 2 and
    // "<a>t</a>" gives 1, since text children are never pushed.
    std::vector<std::pair<const juce::XmlElement*, int>> pending { { &root, 1 } };
    int deepest = 0;

    while (! pending.empty())
    {
        const auto [element, depth] = pending.back();
        pending.pop_back();
        deepest = juce::jmax (deepest, depth);

        for (auto* child : element->getChildIterator())
            if (! child->isTextElement())
                pending.emplace_back (child, depth + 1);
    }

    return deepest;
}
} // namespace

//==============================================================================
// What the program itself writes, as files and as strings, and every kind of text the guard
// refuses, once each. A file goes through the reader the loaders use.
TEST (ElementOnlyXml, AcceptsWhatTheProgramWritesAndRefusesEveryOtherForm)
{
    const auto folder = freshApplicationDataFolder();
    ASSERT_TRUE (folder.createDirectory());

    std::string archive, settings, headerLayout;

    {
        ResultTableModel model;
        TableComponent view (&model);
        // The layout string is taken from a real table header, so the case list holds the exact
        // form the header writes.
        model.headerState = view.getTable().getHeader().toString();
        headerLayout = model.headerState.toStdString();

        for (auto& r : makeAwkwardResults())
            model.addResult (r);

        // Read while the model still exists, after the awkward results were added to it.
        archive = fileBytes (model.getArchiveFile());
    }

    {
        juce::PropertiesFile::Options options;
        options.applicationName = "Tarnwick";
        options.folderName = folder.getFullPathName();
        options.filenameSuffix = ".settings";
        juce::PropertiesFile file (options);
        juce::XmlElement application ("Application");
        application.setAttribute ("WindowWidth", 900);
        // Quotes, markup characters, a newline and non-ASCII bytes in a value, so the written
        // settings must escape all of them.
        application.setAttribute ("Notes", "a \"quoted\" <b> & 'c'\n\xc3\xa9");
        application.createNewChildElement ("DEVICESETUP")->setAttribute ("deviceType", "ALSA");
        file.setValue ("Application", &application);
        file.setValue ("plain", "1 & 2");
        // The settings go through the same writer the program uses, so their bytes are the ones a
        // later start reads.
        ASSERT_TRUE (SafeFileWriter::saveIfNeeded (file));
        settings = fileBytes (file.getFile());
    }

    // asText is the expected verdict on the bytes passed as a String, asFile the verdict after
    // writing them to a file and reading them back with loadFileText.
    struct Case
    {
        const char* what;
        std::string bytes;
        bool asText, asFile;
    };

    // For the cases where both paths must agree; the few that differ (a byte-order mark, a zero
    // byte) are spelled out in full.
    const auto same = [] (const char* what, const std::string& bytes, bool accepted)
    { return Case { what, bytes, accepted, accepted }; };

    // The prolog limit is 1024 bytes before the root: the declaration is 21 bytes, so 1024 - 21
    // newlines puts the root exactly at the limit. The 40-attribute case is n0 to n19, a second
    // n10, then n20 to n39 from the tail of attributes (40).
    const std::vector<Case> cases = {
        same ("archive written by the program", archive, true),
        same ("settings written by the program", settings, true),
        same ("header layout", headerLayout, true),
        same ("whitespace around, references", " \n<?xml version=\"1.0\"?>\r\n<a b='&#10;&#x1F600;&quot;\"&gt;>' c = \"\">\r\n  <e:f.g-1/>\t</a>\n", true),
        same ("non-ASCII values", "<a n=\"\xc3\xa9\xe2\x82\xac\xf0\x9d\x84\x9e\"/>", true),
        same ("nesting at the limit", nested (256), true),
        same ("root right at the prolog's limit", std::string (1024, ' ') + "<a/>", true),
        same ("root past the prolog's limit", std::string (1025, ' ') + "<a/>", false),
        same ("declaration and root at the prolog's limit", "<?xml version=\"1.0\"?>" + std::string (1024 - 21, '\n') + "<a/>", true),
        same ("declaration and root past the prolog's limit", "<?xml version=\"1.0\"?>" + std::string (1025 - 21, '\n') + "<a/>", false),
        same ("16 distinct attributes", "<a" + attributes (16) + "/>", true),
        same ("17 distinct attributes", "<a" + attributes (17) + "/>", true),
        same ("16 attributes, the first twice", "<a" + attributes (15) + " n0=\"x\"/>", false),
        same ("17 attributes, the first twice", "<a" + attributes (16) + " n0=\"x\"/>", false),
        same ("17 attributes, the last twice", "<a" + attributes (16) + " n15=\"x\"/>", false),
        same ("40 attributes, two alike in the middle", "<a" + attributes (20) + " n10=\"\"" + attributes (40).substr (attributes (20).size()) + "/>", false),
        same ("text beside elements", "<a>t<b/></a>", false),
        same ("text alone", "<a>t</a>", false),
        same ("a reference as text", "<a>&amp;</a>", false),
        same ("CDATA", "<a><![CDATA[x]]></a>", false),
        same ("comment inside", "<a><!-- c --></a>", false),
        same ("comment before the root", "<!-- c --><a/>", false),
        same ("comment after the root", "<a/><!-- c -->", false),
        same ("another declaration attribute", "<?xml version=\"1.0\" x=\"1\"?><a/>", false),
        same ("a reference in the declaration", "<?xml version=\"1&#46;0\"?><a/>", false),
        { "UTF-8 byte-order mark", "\xef\xbb\xbf<a/>", false, true },
        { "nothing but a byte-order mark", "\xef\xbb\xbf", false, false },
        { "zero byte after the element", std::string ("<a/>\0<", 6), true, false },
        same ("UTF-16", std::string ("\xff\xfe<\0a\0/\0>\0", 10), false),
        same ("empty", "", false),
        same ("no element", "text", false),
        same ("two elements", "<a/><b/>", false),
        same ("text after the element", "<a/>x", false),
        same ("DOCTYPE", "<!DOCTYPE a><a/>", false),
        same ("other declaration", "<a><!ELEMENT a ANY></a>", false),
        same ("processing instruction", "<a><?p?></a>", false),
        same ("XML declaration after a comment", "<!-- --><?xml version=\"1.0\"?><a/>", false),
        same ("instruction inside a tag", "<a <?p?>/>", false),
        same ("named entity", "<a v=\"&e;\"/>", false),
        same ("predefined entity in other case", "<a v=\"&AMP;\"/>", false),
        same ("stray '&'", "<a v=\"&\"/>", false),
        same ("reference without ';'", "<a v=\"&amp\"/>", false),
        same ("reference beyond Unicode", "<a v=\"&#x110000;\"/>", false),
        same ("reference to zero", "<a v=\"&#0;\"/>", false),
        same ("reference without digits", "<a v=\"&#;\"/>", false),
        same ("'<' inside a tag", "<a <b>/>", false),
        same ("'<' in a quoted value", "<a v=\"<\"/>", false),
        same ("unterminated quote", "<a v=\"x/>", false),
        same ("unquoted value", "<a v=1/>", false),
        same ("attributes without space between", "<a v=\"1\"w=\"2\"/>", false),
        same ("same attribute twice", "<a v=\"1\" w=\"\" v=\"2\"/>", false),
        same ("space after '<'", "< a/>", false),
        same ("unterminated tag", "<a", false),
        same ("unclosed element", "<a><b></b>", false),
        same ("mismatched end tag", "<a></b>", false),
        same ("unterminated comment", "<a><!-- </a>", false),
        same ("'--' inside a comment", "<a><!-- - -- --></a>", false),
        same ("unterminated CDATA", "<a><![CDATA[</a>", false),
        same ("']]>' in text", "<a>]]></a>", false),
        same ("overlong UTF-8 of '<'", "<a v=\"\xc0\xbc\"/>", false),
        same ("3-byte overlong UTF-8 of '\"'", "<a v=\"\xe0\x80\xa2\"/>", false),
        same ("3-byte overlong UTF-8 of '<'", "<a v=\"\xe0\x80\xbc\"/>", false),
        same ("4-byte overlong UTF-8 of '>'", "<a v=\"\xf0\x80\x80\xbe\"/>", false),
        same ("4-byte overlong UTF-8 of U+FFFF", "<a v=\"\xf0\x8f\xbf\xbf\"/>", false),
        same ("shortest 3-byte and 4-byte UTF-8", "<a v=\"\xe0\xa0\x80\xf0\x90\x80\x80\"/>", true),
        same ("truncated UTF-8 before a quote", "<a v=\"\xe2\x82\"/>", false),
        same ("control character", "<a v=\"\x01\"/>", false),
        same ("nesting past the limit", nested (257), false),
        same ("empty element at the limit", nested (255, "<b/>"), true),
        same ("empty element past the limit", nested (256, "<b/>"), false),
        same ("end tag of another name of the same length", "<a><bc></bd></a>", false),
    };

    // One file reused by every case, its bytes replaced each time.
    const auto file = folder.getChildFile ("case.xml");

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // The String path: rawText keeps ill-formed bytes, so the guard sees exactly what a file
        // could hold.
        EXPECT_EQ (ElementOnlyXml::isElementOnly (rawText (c.bytes)), c.asText);
        ASSERT_TRUE (file.replaceWithData (c.bytes.data(), c.bytes.size()));
        // The file path, as the loaders read it; this is where a byte-order mark is accepted and a
        // trailing zero byte refused.
        EXPECT_EQ (ElementOnlyXml::isElementOnly (ElementOnlyXml::loadFileText (file)), c.asFile);
    }
}

//==============================================================================
namespace
{
// The reader's nesting limit, written down: a change to it must show here.
constexpr int deepestAllowed = 256;

/** Random texts built from the pieces that mislead parsers and guards: well-formed documents,
    some nested right around the limit, the same damaged by a few edits, and loose runs of
    pieces. */
class RandomXmlText
{
public:
    // Seeded, so the same seed gives the same sequence of texts on every run.
    explicit RandomXmlText (juce::int64 seed)
        : random (seed) {}

    /** The next text; builtValid tells whether it was made well-formed and within the limit. */
    std::string next (bool& builtValid)
    {
        // State from the previous text is cleared, since deepest and beyondElements decide
        // builtValid.
        out.clear();
        deepest = 0;
        beyondElements = false;
        // Of 20 kinds, 0 to 7 build an intact document, 8 to 13 build one and then damage it, and
        // 14 to 19 string loose pieces together.
        const auto kind = random.nextInt (20);

        if (kind < 14)
        {
            if (random.nextBool())
                out += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n";

            misc();
            // One text in three gets a chain deep enough to test the nesting limit.
            deepRunLeft = random.nextInt (3) == 0;
            element (1);
            misc();
            // Worked out before any edits; kinds 8 and up are never marked valid, because an edit
            // may or may not break the document.
            builtValid = kind < 8 && deepest <= deepestAllowed && ! beyondElements;

            // The loop runs 1 to 3 times, since `--edits >= 0` counts down through each value the
            // random start gave.
            if (kind >= 8)
                for (int edits = 1 + random.nextInt (3); --edits >= 0;)
                    edit();
        }
        else
        {
            // 1 to 30 pieces, each repeated 1 to 300 times with a chance of 1 in 8, to make long
            // runs of the same construct.
            for (int n = 1 + random.nextInt (30); --n >= 0;)
            {
                const auto& piece = pick (pieces);
                out += random.nextInt (8) == 0 ? repeated (piece, 1 + random.nextInt (300)) : piece;
            }

            builtValid = false;
        }

        return out;
    }

private:
    template <size_t N>
    const std::string& pick (const std::string (&list)[N])
    {
        // N is deduced from the array, so every element can be picked and the index stays in
        // range.
        return list[random.nextInt ((int) N)];
    }

    void misc()
    {
        // Misc pieces include comments, which add flags as beyond the element-only form; the
        // whitespace-only pieces keep the text valid.
        if (random.nextInt (4) == 0)
            add (pick (miscPieces));
    }

    void element (int depth)
    {
        // depth is this element's own level, the root being 1, and deepest keeps the largest seen.
        deepest = juce::jmax (deepest, depth);
        const auto& name = pick (names);
        out += '<' + name;

        // Each of the three names appears at most once in a tag, so generated tags never repeat an
        // attribute.
        for (auto* attribute : { " v", " w:x", " y.z-1" })
        {
            if (random.nextInt (3) == 0)
            {
                const auto quote = random.nextBool() ? '"' : '\'';
                out += attribute;
                out += random.nextBool() ? "=" : " = ";
                out += quote;

                for (int n = random.nextInt (4); --n >= 0;)
                    out += pick (valuePieces);

                // The other quote character is written inside the value before it closes, which is
                // legal and makes sure quotes inside values get tested.
                out += quote == '"' ? "'" : "\"";
                out += quote;
            }
        }

        if (random.nextInt (3) == 0)
        {
            // One element in three is empty and gets no content or end tag.
            out += random.nextBool() ? "/>" : " />";
            return;
        }

        out += '>';

        for (int n = random.nextInt (4); --n >= 0;)
        {
            if (deepRunLeft && random.nextInt (3) == 0)
            {
                // A chain that ends right around the limit.
                deepRunLeft = false;
                // levels is 248 - depth + 0..15, so the element inside the chain lands at depth
                // 249 + 0..15, that is 249 to 264, whatever depth the chain starts from,
                // straddling the 256 limit.
                const auto levels = deepestAllowed - 8 - depth + random.nextInt (16);
                out += repeated ("<d>", levels);
                // deepRunLeft is already false here, and depth is far past 6, so this element gets
                // only content pieces and no further children.
                element (depth + levels + 1);
                out += repeated ("</d>", levels);
            }
            else if (random.nextInt (3) == 0 && depth < 6)
            {
                // Ordinary children stop at depth 6, so only the chain comes near the limit.
                element (depth + 1);
            }
            else
            {
                // Content pieces other than pure whitespace (text, references, comments, CDATA)
                // make the text non-valid through add.
                add (pick (contentPieces));
            }
        }

        // The name is repeated from the start tag, so an intact document's end tags always match.
        out += "</" + name + (random.nextBool() ? ">" : " >");
    }

    // Anything but white space between elements is beyond the element-only form.
    void add (const std::string& piece)
    {
        out += piece;
        // Once set, the flag stays set for the rest of the text.
        beyondElements = beyondElements || piece.find_first_not_of (" \t\r\n") != std::string::npos;
    }

    // Damage: a piece or a name character put in, a stretch taken out, or a byte replaced by
    // markup or by a name character (a name of the same length, yet another).
    void edit()
    {
        // at ranges over 0 to size, so an insert may land at the very end; the replacing cases
        // skip that position.
        const auto at = (size_t) random.nextInt ((int) out.size() + 1);
        const auto nameChar = "abRWX_:.-1"[random.nextInt (10)];

        switch (random.nextInt (5))
        {
            case 0:
                out.insert (at, pick (pieces));
                break;
            case 1:
                // Erasing up to 7 bytes; a count past the end erases only to the end of the
                // string.
                out.erase (at, (size_t) random.nextInt (8));
                break;
            case 2:
                out.insert (at, 1, nameChar);
                break;
            case 3:
                if (at < out.size())
                    out[at] = nameChar;
                break;
            default:
                if (at < out.size())
                    out[at] = "<>\"'&;/=?!-[]"[random.nextInt (13)];
                break;
        }
    }

    juce::Random random;
    std::string out;
    int deepest = 0;
    // deepRunLeft allows at most one deep chain per text; beyondElements records any
    // non-whitespace outside tags.
    bool deepRunLeft = false, beyondElements = false;

    // Names of one length that differ, for end tags checked by their length alone.
    const std::string names[7] = { "a", "b", "ROW", "ROX", "b:c", "_d.e-1", "_d.e-2" };
    const std::string miscPieces[4] = { "\n", "<!-- c -->", " \r\n<!---->\t", "\r\n  " };
    // The "/>" and ">" pieces inside values test that a tag's end is not looked for inside a
    // quoted value.
    const std::string valuePieces[12] = { "1", "a b", "&amp;", "&lt;", "&gt;", "&quot;", "&apos;", "&#10;", "&#x1F600;", ">", "\xc3\xa9", "/>" };
    const std::string contentPieces[10] = { "t", " > ", "&amp;&#60;", "<!-- <a> - -->", "<![CDATA[<a>&e;]]>", "\r\n  ", "\xe2\x82\xac", "]]", " ", "\t\r\n" };
    const std::string pieces[44] = {
        "<a>",
        "</a>",
        "<a/>",
        "<b x=\"1\">",
        "</b>",
        "<a ",
        ">",
        "/>",
        "<",
        ";",
        "\"",
        "'",
        "=",
        "&",
        "&amp;",
        "&lt;",
        "&#60;",
        "&#x3c;",
        "&#x110000;",
        "&#0;",
        "&e;",
        "&x\" ;",
        "<!-- c -->",
        "<!--",
        "-->",
        "--",
        "<![CDATA[<a>]]>",
        "<![CDATA[",
        "]]>",
        "<?p?>",
        "<?p/>?>",
        "<?p \"?>",
        "<?xml version=\"1.0\"?>",
        "<!DOCTYPE a [<!ENTITY e \"<a><a/></a>\">]>",
        "<!DOCTYPE X SYSTEM \"x.dtd\">",
        "<!ENTITY e \"<a/>\">",
        "<a <?p/>?>>",
        "<<?p/>?>a>",
        "<r <?p \"?>>",
        "<r v=\"&x\" ;\">",
        "\xc0\xbc",
        "\xf0<",
        "\xef\xbb\xbf",
        "\x01"
    };
};

// In a text the reader accepted (elements and attributes only, no '<' in a value): whether every
// end tag names the element it closes. The framework's parser never looks at that name.
bool endTagsNameTheirElements (const std::string& s)
{
    // The names of the elements open at this point; an end tag must match the one opened last.
    std::vector<std::string> open;

    for (auto i = s.find ('<'); i != std::string::npos; i = s.find ('<', i + 1))
    {
        const auto isEnd = s[i + 1] == '/';
        const auto nameStart = i + (isEnd ? 2 : 1);
        // The name runs up to white space, '/' or '>', so "<a/>" gives "a" and "</a >" gives "a".
        const auto name = s.substr (nameStart, s.find_first_of (" \t\r\n/>", nameStart) - nameStart);

        if (isEnd)
        {
            if (open.empty() || open.back() != name)
                return false;

            open.pop_back();
            continue;
        }

        // On to the tag's end, past its quoted values.
        for (i = nameStart; s[i] != '>'; ++i)
            if (s[i] == '"' || s[i] == '\'')
                i = s.find (s[i], i + 1);

        // Empty elements end with "/>" and are never pushed; the declaration starts with '?' and
        // is skipped. For "<a><b/></a>" only "a" is pushed, and "</a>" pops it.
        if (s[i - 1] != '/' && name[0] != '?')
            open.push_back (name);
    }

    // Any element still open at the end makes the text fail.
    return open.empty();
}

// Room for the limit's nesting and little more; the address sanitizer's frames are several times
// larger.
#if defined(__SANITIZE_ADDRESS__)
constexpr size_t smallStackBytes = 1024 * 1024;
#else
// The whole random loop runs on this stack, so both the guard and the framework's parser must fit
// in it.
constexpr size_t smallStackBytes = 256 * 1024;
#endif

/** Runs a job on a thread of the given stack size and waits for it. */
class SmallStackThread : public juce::Thread
{
public:
    // The stack size goes to juce::Thread, which creates the thread with it when started.
    SmallStackThread (size_t stackBytes, std::function<void()> jobToRun)
        : juce::Thread ("small stack", stackBytes), job (std::move (jobToRun))
    {
    }

    void runToEnd()
    {
        startThread();
        // A timeout of -1 waits without limit, so the job's references to the caller's locals stay
        // valid until it has finished.
        waitForThreadToExit (-1);
    }

private:
    void run() override { job(); }

    std::function<void()> job;
};
} // namespace

// Whatever the guard accepts, the framework parses on a small stack into a tree no deeper than
// the limit; and what was built well-formed within the limit, the guard accepts.
TEST (ElementOnlyXml, FrameworkParsesEveryAcceptedRandomTextWithinTheLimit)
{
    // A fixed seed, so a failure shows the same texts again on the next run.
    constexpr juce::int64 seed = 20261213;
    constexpr int numTexts = 100000;
    int accepted = 0, builtValid = 0, deepestAccepted = 0;
    // Each list keeps at most 5 texts, enough to show a fault without flooding the output.
    std::vector<std::string> refusedValid, badParses, badEnds;
    const auto started = juce::Time::getMillisecondCounterHiRes();

    // A temporary thread object, started and waited for in one expression.
    SmallStackThread (smallStackBytes, [&]
                      {
                          RandomXmlText texts (seed);

                          for (int i = 0; i < numTexts; ++i)
                          {
                              bool valid = false;
                              const auto bytes = texts.next (valid);
                              const auto text = rawText (bytes);
                              const auto safe = ElementOnlyXml::isElementOnly (text);
                              builtValid += valid ? 1 : 0;

                              // Built valid yet refused means the guard rejects a form the program
                              // may need.
                              if (valid && ! safe && refusedValid.size() < 5)
                                  refusedValid.push_back (bytes);

                              if (! safe)
                                  continue;

                              ++accepted;
                              const auto root = juce::XmlDocument (text).getDocumentElement();
                              // A failed parse gives no root and counts as depth 0, which is
                              // reported like a tree that is too deep.
                              const auto depth = root != nullptr ? elementDepth (*root) : 0;
                              deepestAccepted = juce::jmax (deepestAccepted, depth);

                              if ((depth == 0 || depth > deepestAllowed) && badParses.size() < 5)
                                  badParses.push_back (std::to_string (depth) + " levels: " + bytes);

                              // Only texts the guard accepted are checked, which meets the
                              // precondition of endTagsNameTheirElements.
                              if (! endTagsNameTheirElements (bytes) && badEnds.size() < 5)
                                  badEnds.push_back (bytes);
                          } })
        .runToEnd();

    const auto seconds = (juce::Time::getMillisecondCounterHiRes() - started) / 1000.0;
    // Printed so a slow guard or a run that accepts too few texts is visible in the log.
    std::cout << numTexts << " random texts (seed " << seed << ") in " << seconds << " s: " << accepted << " accepted, "
              << builtValid << " built well-formed, deepest accepted " << deepestAccepted << " levels" << std::endl;

    for (const auto& text : badParses)
        ADD_FAILURE() << "accepted, but the framework's tree has " << text.substr (0, 2000);

    for (const auto& text : badEnds)
        ADD_FAILURE() << "accepted, but an end tag names another element: " << text.substr (0, 2000);

    for (const auto& text : refusedValid)
        ADD_FAILURE() << "well-formed within the limit, but refused: " << text.substr (0, 2000);

    // The run must reach both sides of the limit to mean anything.
    EXPECT_GT (accepted, numTexts / 8);
    // Equality shows an accepted text reached exactly 256 levels; anything deeper would already
    // have been reported above.
    EXPECT_EQ (deepestAccepted, deepestAllowed);
}

//==============================================================================
namespace
{
// Each shape repeats its construct this many times, giving texts hundreds of kilobytes long.
constexpr int repetitions = 200000;

/** A text that crashed the program at every start: what comes before the root element, what
    goes inside it, and an external DTD to place beside the file. */
struct CrashingShape
{
    const char* name;
    std::string prolog, body, dtd;
};

const std::vector<CrashingShape>& crashingShapes()
{
    // Built once; the order matters, since the test parameter and caseName index this list with
    // values 0 to 4.
    static const std::vector<CrashingShape> shapes = {
        { "InstructionInsideATag", {}, repeated ("<a <?p/>?>>", repetitions), {} },
        { "InstructionBeforeATagName", {}, repeated ("<<?p/>?>a>", repetitions), {} },
        { "QuoteInsideAnInstruction", {}, "<r <?p \"?>>" + repeated ("<a>", repetitions), {} },
        { "UnknownEntityPastTheQuote", {}, "<r v=\"&x\" ;\">" + repeated ("<a>", repetitions), {} },
        { "EntityFromAnExternalDtd", "<!DOCTYPE X SYSTEM \"x.dtd\">", "&e;", "<!ENTITY e \"" + repeated ("<a>", repetitions) + "\">" },
    };

    return shapes;
}

// The order matches the names in caseName's targets array, which is indexed by the enum's value.
enum class Target
{
    archive,
    settings,
    headerLayout
};

std::string document (const std::string& prolog, const char* root, const std::string& inside)
{
    // document ("", "R", "x") gives the declaration, a CRLF, then "<R>x</R>".
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n" + prolog + "<" + root + ">" + inside + "</" + root + ">";
}

std::string caseName (const testing::TestParamInfo<std::tuple<size_t, Target>>& param)
{
    static const char* const targets[] = { "Archive", "Settings", "HeaderLayout" };
    // Shape 0 with Target::settings gives "InstructionInsideATag_Settings".
    return std::string (crashingShapes()[std::get<0> (param.param)].name) + "_" + targets[(int) std::get<1> (param.param)];
}

class CrashingXmlShape : public testing::TestWithParam<std::tuple<size_t, Target>>
{
};
} // namespace

// Each shape, as the archive, as the settings file and as the table header's stored layout, goes
// through the program's own loading: no crash, the file kept as its "(unreadable)" copy, the
// default header.
TEST_P (CrashingXmlShape, IsRefusedWithoutACrashAndKept)
{
    // In a child process: a crash there fails the case here.
    if (! ChildTestRun::isChildRun())
    {
        // The parent only runs the child and takes its result; it never loads the shape itself.
        ChildTestRun::runInChild (60000);
        return;
    }

    const auto& shape = crashingShapes()[std::get<0> (GetParam())];
    const auto folder = freshApplicationDataFolder();
    ASSERT_TRUE (folder.createDirectory());

    if (! shape.dtd.empty())
    {
        // The DOCTYPE names "x.dtd" by a relative path, so the file is written into the same
        // folder as the document.
        ASSERT_TRUE (folder.getChildFile ("x.dtd").replaceWithData (shape.dtd.data(), shape.dtd.size()));
    }

    const auto write = [] (const juce::File& file, const std::string& text)
    { ASSERT_TRUE (file.replaceWithData (text.data(), text.size())); };

    switch (std::get<1> (GetParam()))
    {
        case Target::archive:
        {
            // The root tag is the archive's own, so only the body sets this text apart from a real
            // archive.
            const auto text = document (shape.prolog, "Log_Table_Data_Archive", shape.body);
            write (folder.getChildFile ("Log table data archive.xml"), text);

            ResultTableModel model;
            // The refused archive leaves the model with no rows.
            EXPECT_EQ (model.getNumRows(), 0);
            model.saveArchive();
            ASSERT_TRUE (model.getUnreadableArchiveCopy().existsAsFile());
            // The unreadable copy must hold the original bytes, unchanged.
            EXPECT_TRUE (fileBytes (model.getUnreadableArchiveCopy()) == text);
            EXPECT_NE (juce::parseXML (model.getArchiveFile()), nullptr) << "the archive itself is rewritten";
            break;
        }

        case Target::settings:
        {
            // The body is wrapped in a VALUE named Application inside PROPERTIES, the layout in
            // which the settings keep the Application element.
            const auto text = document (shape.prolog, "PROPERTIES", "<VALUE name=\"Application\">" + shape.body + "</VALUE>");
            const auto settingsFile = folder.getChildFile ("Tarnwick.settings");
            const auto kept = folder.getChildFile ("Tarnwick (unreadable).settings");
            write (settingsFile, text);

            {
                TarnwickApplication app;
                app.initialise ({});
                ASSERT_NE (app.mainWindow, nullptr);
                // 840 by 640 is the window size the test expects once the refused settings are set
                // aside.
                EXPECT_EQ (app.mainWindow->getWidth(), 840);
                EXPECT_EQ (app.mainWindow->getHeight(), 640);
                app.shutdown();
                // Cleared after shutdown so the next test does not start with a look-and-feel left
                // behind by this application.
                juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
            }

            ASSERT_TRUE (kept.existsAsFile());
            EXPECT_TRUE (fileBytes (kept) == text);
            // The application's log must record the move, naming both full paths.
            EXPECT_TRUE (folder.getChildFile ("Tarnwick application log.txt").loadFileAsString().contains ("moved " + settingsFile.getFullPathName() + " to " + kept.getFullPathName()));
            auto written = juce::parseXML (settingsFile);
            ASSERT_NE (written, nullptr) << "sane settings are written at close";
            EXPECT_EQ (written->getTagName(), "PROPERTIES");
            break;
        }

        case Target::headerLayout:
        {
            // Set straight, as the archive would load it: the framework takes minutes to unescape
            // an attribute this long.
            ResultTableModel model;
            // The prolog is placed before the layout element, so the DOCTYPE shape reaches the
            // header exactly as a loaded archive would hand it over.
            model.headerState = rawText (shape.prolog + "<TABLELAYOUT sortedCol=\"3\" sortForwards=\"1\">" + shape.body + "</TABLELAYOUT>");
            TableComponent view (&model);
            // The layout asks for column 3 sorted forwards, yet column 1 sorted backwards is
            // expected, so the refused layout gives way to the default header.
            EXPECT_EQ (view.getTable().getHeader().getSortColumnId(), 1);
            EXPECT_FALSE (view.getTable().getHeader().isSortedForwards());
            break;
        }
    }
}

// Range excludes its upper bound, so shapes 0 to 4 times three targets give 15 cases.
INSTANTIATE_TEST_SUITE_P (Shapes,
                          CrashingXmlShape,
                          testing::Combine (testing::Range<size_t> (0, 5), testing::Values (Target::archive, Target::settings, Target::headerLayout)),
                          caseName);
