// The catalogue reader: loading from a resource and reading attributes as text or integers.
#include "content/XmlFactory.h"

#include "platform/kernel/Resource.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <cstring>
#include <string>
#include <sys/mman.h>
#include <unistd.h>

namespace {

// Installs catalogue text as resource "XML" 5000 and loads it into a factory. TearDown empties the
// resource table after each test.
struct XmlFactoryTest : ::testing::Test {
    void TearDown() override { platform::ResourceTable::the().reset_for_testing(); }

    // Loads `xml` as resource "XML" 5000 into `factory` and returns the root element.
    TiXmlElement* load(CXmlFactory& factory, const std::string& xml)
    {
        platform::ResourceTable::the().add_for_testing(L"XML", 5000, { xml.begin(), xml.end() });
        EXPECT_TRUE(factory.LoadFromResource(5000, L"XML"));
        // The root is the document's first element, whatever its name. The result is null when the
        // factory has no document.
        return factory.m_pDoc ? factory.m_pDoc->FirstChildElement() : nullptr;
    }
};

// The UTF-8 byte order mark, which a catalogue file may begin with.
const std::string kBom = "\xEF\xBB\xBF";

} // namespace

TEST_F(XmlFactoryTest, IntegerAttributesFollowTheRuntimeRules)
{
    CXmlFactory factory;
    TiXmlElement* root = load(factory,
        kBom
            + "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n"
              "<LessonSet><Lesson empty=\"\" mixed=\" 12a\" letters=\"abc\" "
              "minus=\"-5\"/></LessonSet>\r\n");
    ASSERT_NE(root, nullptr);
    TiXmlElement* lesson = root->FirstChildElement();
    struct Case {
        const wchar_t* name;
        BOOL found;
        int value;
    } const cases[] = {
        { L"empty", TRUE, -1 },
        { L"mixed", TRUE, 12 },
        { L"letters", TRUE, 0 },
        { L"minus", TRUE, -5 },
        { L"absent", FALSE, 77 },
        { L"Empty", FALSE, 77 },
    };
    for (auto const& c : cases) {
        int value = 77;
        EXPECT_EQ(CXmlFactory::GetIntAttribute(lesson, c.name, value), c.found)
            << CString(c.name).to_utf8();
        EXPECT_EQ(value, c.value) << CString(c.name).to_utf8();
    }
}

TEST_F(XmlFactoryTest, TextAttributesArriveAsWideTextWithEntitiesDecoded)
{
    CXmlFactory factory;
    TiXmlElement* root = load(factory,
        kBom
            + "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n"
              "<!-- lessons -->\r\n<Whatever><Lesson title=\"第十一课：常见死活（上）\" amp=\"a "
              "&amp; b &lt;c&gt;\" "
              "blank=\"\"/></Whatever>\r\n");
    ASSERT_NE(root, nullptr);
    // Lookups go through whatever element comes first. Its name is never checked against
    // LessonSet.
    EXPECT_STREQ(root->Value(), "Whatever") << "the first element is the root, whatever its name";
    TiXmlElement* lesson = root->FirstChildElement();
    CString text(L"unchanged");
    EXPECT_TRUE(CXmlFactory::GetAttribute(lesson, L"title", text));
    EXPECT_EQ(text, L"第十一课：常见死活（上）");
    EXPECT_TRUE(CXmlFactory::GetAttribute(lesson, L"amp", text));
    // Entity references are decoded before the UTF-8 text becomes wide text.
    EXPECT_EQ(text, L"a & b <c>");
    EXPECT_TRUE(CXmlFactory::GetAttribute(lesson, L"blank", text));
    EXPECT_TRUE(text.IsEmpty());
    text = L"unchanged";
    // A missing attribute returns FALSE and leaves the output as it was. A null element returns
    // FALSE too.
    EXPECT_FALSE(CXmlFactory::GetAttribute(lesson, L"missing", text));
    EXPECT_EQ(text, L"unchanged");
    EXPECT_FALSE(CXmlFactory::GetAttribute(nullptr, L"title", text));
}

TEST_F(XmlFactoryTest, MissingResourceLeavesAnEmptyDocument)
{
    CXmlFactory factory;
    // Resource 4999 is not installed. Loading fails, yet a document still exists with no elements,
    // so code that walks it finds nothing rather than a null pointer.
    EXPECT_FALSE(factory.LoadFromResource(4999, L"XML"));
    ASSERT_NE(factory.m_pDoc, nullptr);
    EXPECT_EQ(factory.m_pDoc->FirstChildElement(), nullptr);
}

TEST_F(XmlFactoryTest, MalformedDocumentKeepsWhatWasParsedAndLoadingAgainReplacesIt)
{
    CXmlFactory factory;
    // The text breaks off inside an attribute.
    TiXmlElement* root = load(factory, "<LessonSet><Lesson index=\"3\"/><Lesson index=");
    // The parser gives up at the broken attribute; what it built before stays walkable.
    ASSERT_NE(root, nullptr);
    int index = -2;
    EXPECT_TRUE(CXmlFactory::GetIntAttribute(root->FirstChildElement(), L"index", index));
    EXPECT_EQ(index, 3);

    // A second load replaces the earlier document entirely. Its root is now A.
    root = load(factory, "<A><B x=\"1\"/></A>");
    ASSERT_NE(root, nullptr);
    EXPECT_STREQ(root->Value(), "A");
    int x = 0;
    EXPECT_TRUE(CXmlFactory::GetIntAttribute(root->FirstChildElement(), L"x", x));
    EXPECT_EQ(x, 1);
}

namespace {

// A buffer whose last byte is the last readable one: the page after it may not be touched.
class GuardedText {
public:
    // Rounds text plus padding up to whole pages and maps one extra page after them, which is then
    // made inaccessible. The text is placed so that its padding ends on the last byte before that
    // guard page. For example, with 4096-byte pages and 100 bytes in all, one page is used and the
    // text starts at byte 3996.
    explicit GuardedText(const std::string& text, std::size_t padding)
    {
        const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
        const std::size_t size = text.size() + padding;
        m_pages = ((size + page - 1) / page) * page;
        m_base = mmap(
            nullptr, m_pages + page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        // If the mapping fails, text() stays null, and the test asserts on that.
        if (m_base == MAP_FAILED)
            return;
        mprotect(static_cast<char*>(m_base) + m_pages, page, PROT_NONE);
        m_text = static_cast<char*>(m_base) + m_pages - size;
        std::memcpy(m_text, text.data(), text.size());
        std::memset(m_text + text.size(), 0, padding);
    }
    ~GuardedText()
    {
        if (m_base != MAP_FAILED)
            munmap(m_base, m_pages + static_cast<std::size_t>(sysconf(_SC_PAGESIZE)));
    }
    GuardedText(const GuardedText&) = delete;
    GuardedText& operator=(const GuardedText&) = delete;

    const char* text() const { return m_text; }

private:
    void* m_base { MAP_FAILED };
    std::size_t m_pages { 0 };
    char* m_text { nullptr };
};

} // namespace

TEST_F(XmlFactoryTest, TextEndingInsideACharacterIsNeverReadPastItsPadding)
{
    // Every place a damaged catalogue can end, cut inside characters of each length.
    const std::string head = kBom + "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<LessonSet>";
    const char* const places[] = { "<Lesson title=\"", "<Lesson title=\"\xE7\xAC\xAC", "<Les",
        "<!-- ", "<Lesson>", "<Lesson a=\"1\"/>", "<![CDATA[", "&#x" };
    const char* const cuts[]
        = { "\xC3", "\xE7", "\xE7\xAC", "\xF0", "\xF0\x9F", "\xF0\x9F\x98", "\xEF", "\xEF\xBB" };
    for (const char* place : places) {
        for (const char* cut : cuts) {
            SCOPED_TRACE(testing::Message() << place << " + " << testing::PrintToString(cut));
            // Each text gets kParsePadding zero bytes after it. Any read beyond them touches the
            // guard page and ends the test process with a fault.
            GuardedText text(head + place + cut, CXmlFactory::kParsePadding);
            ASSERT_NE(text.text(), nullptr);
            TiXmlDocument document;
            document.Parse(text.text(), nullptr, TIXML_ENCODING_UNKNOWN); // never faults
            // Every cut document must be reported as a parse error.
            EXPECT_TRUE(document.Error());
        }
    }
}
