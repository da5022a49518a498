/*
 * Checks the JSON parser, the typed reader laid over its tree, the name suggestions and the text
 * form of content errors. ParseJson turns text into a Result that holds either a document or a
 * ContentError. Tests of the parser then look at the error or walk the tree from Root(), while
 * tests of the reader wrap the document in a JsonReader and step down by Field and Index before
 * one final read. Larger checks are tables whose rows run under SCOPED_TRACE, so a failure names
 * its row. Expected lines and columns are plain numbers tied to the input texts, so editing an
 * input means counting them again.
 */
#include "engine/io/json_document.h"

#include "engine/io/log.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace engine {
namespace {

// Zero or a negative n gives an empty string. The result is used for inputs whose size follows a
// constant, such as kJsonMaxDepth + 1 opening brackets.
std::string Repeat(std::string_view s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i)
        out += s;
    return out;
}

// A document the parser must refuse, with where and why.
struct BadDocument {
    const char* name;
    // A std::string can hold a NUL byte: the row for byte 0x00 passes a length of 5, where a C
    // string would end after the four digits.
    std::string text;
    // Line and column both count from 1, so the bad literal in "[tru]" is at column 2.
    int line;
    int column;
    // A null path skips the path check, while an empty one demands that the error sits at the top
    // level. The two rows on nesting depth use null, because their path would run through every
    // nested level.
    const char* path;
    // Only this part of the message is compared, so the wording around it may change without
    // breaking the row.
    const char* fragment;
};

std::string Big17KeysWithDuplicate() {
    std::string text = "{";
    for (int i = 0; i < 17; ++i)
        text += "\"k" + std::to_string(i) + "\": " + std::to_string(i) + ",";
    return text + "\n\"k3\": 0}";
}

const BadDocument kBadDocuments[] = {
    {"missing colon", "{\"a\": 1,\n \"b\" 2}", 2, 6, "", "(expected ':' after key \"b\")"},
    {"missing comma", "[1 2]", 1, 4, "", "(expected ',' or ']')"},
    {"trailing comma in array", "{\"a\":[1,2,]}", 1, 11, "a", "trailing comma before ']'"},
    {"trailing comma in object", "{\"a\": 1, }", 1, 10, "", "trailing comma before '}'"},
    {"unquoted key", "{a: 1}", 1, 2, "", "expected a key in double quotes"},
    {"single quotes", "['x']", 1, 2, "[0]", "double quotes, not single quotes"},
    {"comment", "{\n  // ships\n}", 2, 3, "", "comments are not allowed"},
    {"comment as a value", "[/* x */]", 1, 2, "[0]", "comments are not allowed"},
    {"bad literal", "[tru]", 1, 2, "[0]", "invalid literal"},
    {"line break in string", "{\"name\": \"Ship\n}", 1, 15, "name", "line break inside a string"},
    {"unterminated string", "{\"name\": \"Ship", 1, 10, "name", "unterminated string"},
    {"unclosed array", "{\"a\": [1,\n", 2, 1, "a",
     "the array opened at line 1, column 7 is not closed"},
    {"unclosed object", "{\"a\": 1", 1, 8, "",
     "the object opened at line 1, column 1 is not closed"},
    {"empty document", "  \n ", 2, 2, "", "the document is empty"},
    {"text after the document", "{} x", 1, 4, "", "unexpected character 'x' after the end"},
    {"NUL after the document", std::string("2144\0", 5), 1, 5, "", "byte 0x00 after the end"},
    {"duplicate key", "{\n  \"name\": 1,\n  \"name\": 2\n}", 3, 3, "",
     "duplicate key \"name\" (first at line 2, column 3)"},
    {"duplicate key in a large object", Big17KeysWithDuplicate(), 2, 1, "", "duplicate key \"k3\""},
    {"duplicate nested key", "{\"s\": [{\"hp\": 1, \"hp\": 1}]}", 1, 18, "s[0]",
     "duplicate key \"hp\""},
    {"int above int32", "{\"hp\": 2147483648}", 1, 8, "hp", "integer 2147483648 is out of range"},
    {"int below int32", "[-2147483649]", 1, 2, "[0]", "is out of range"},
    {"huge int", "[" + Repeat("9", 400) + "]", 1, 2, "[0]", "is out of range"},
    {"float too large", "[1e400]", 1, 2, "[0]", "number 1e400 is too large"},
    {"NaN", "{\"f\": NaN}", 1, 7, "f", "NaN and infinity are not valid numbers"},
    {"negative infinity", "[-Infinity]", 1, 2, "[0]", "NaN and infinity"},
    {"leading zero", "[01]", 1, 3, "[0]", "leading zeros are not allowed"},
    {"bare minus", "[-]", 1, 3, "[0]", "expected a digit after '-'"},
    {"bare decimal point", "[1.]", 1, 4, "[0]", "expected a digit after '.'"},
    {"empty exponent", "[1e+]", 1, 5, "[0]", "expected a digit in the exponent"},
    {"too deep", Repeat("[", kJsonMaxDepth + 1) + Repeat("]", kJsonMaxDepth + 1), 1,
     kJsonMaxDepth + 1, nullptr, "arrays nested deeper than 64 levels"},
    {"too deep objects",
     Repeat("{\"a\":", kJsonMaxDepth + 1) + "1" + Repeat("}", kJsonMaxDepth + 1), 1,
     5 * kJsonMaxDepth + 1, nullptr, "objects nested deeper than 64 levels"},
    {"invalid UTF-8", "\"caf\xC3(\"", 1, 5, "", "invalid UTF-8 byte 0xC3"},
    {"overlong UTF-8", "[\"\xC0\xAF\"]", 1, 3, "[0]", "invalid UTF-8"},
    {"UTF-8 surrogate", "[\"\xED\xA0\x80\"]", 1, 3, "[0]", "invalid UTF-8"},
    {"UTF-8 above U+10FFFF", "[\"\xF4\x90\x80\x80\"]", 1, 3, "[0]", "invalid UTF-8"},
    {"truncated UTF-8", "\"\xE2\x82", 1, 2, "", "invalid UTF-8"},
    {"UTF-8 outside a string", "{\"a\": \xC3\xA9}", 1, 7, "a", "unexpected byte 0xC3"},
    {"unpaired high surrogate", "[\"ab\\uD83D\"]", 1, 5, "[0]", "unpaired UTF-16 surrogate"},
    {"unpaired low surrogate", "[\"\\uDE00\"]", 1, 3, "[0]", "unpaired UTF-16 surrogate"},
    {"short \\u escape", "[\"\\u12\"]", 1, 3, "[0]", "expected four hex digits"},
    {"invalid escape", "[\"a\\x\"]", 1, 4, "[0]", "invalid escape \\x"},
    {"raw tab in string", "[\"a\tb\"]", 1, 4, "[0]", "control character"},
    // Columns count characters, not bytes, and a byte order mark is not a column.
    {"column after multi-byte key", "{\"\xC3\xA9\": 1, \"\xC3\xA9\": 2}", 1, 10, "",
     "duplicate key \"\xC3\xA9\""},
    {"CRLF line endings", "{\r\n\"a\": 1,\r\n\"a\": 2}", 3, 1, "", "duplicate key"},
    {"old Mac line endings", "{\r\"a\": 1,\r\"a\": 2}", 3, 1, "", "duplicate key"},
    {"byte order mark", "\xEF\xBB\xBF{\"a\" 1}", 1, 6, "", "expected ':'"},
    {"column after a multi-byte string value", "{\"\xC3\xA9\": 1, \"q\": [1 2]}", 1, 18, "q",
     "(expected ',' or ']')"},
    {"columns count bytes again on the next line", "[\"\xC3\xA9\",\n 1 2]", 2, 4, "",
     "(expected ',' or ']')"},
    // The path of a parse error names every key and index it is inside.
    {"error deep inside", "{\"a b\": {\"s\": [0, {\"x\": tru}]}}", 1, 25, "[\"a b\"].s[1].x",
     "invalid literal"},
};

// File, line, column and path must match exactly, the message only by its fragment.
TEST(JsonDocumentTest, RejectsBadDocumentsWithPosition) {
    for (const BadDocument& row : kBadDocuments) {
        SCOPED_TRACE(row.name);
        auto doc = ParseJson(row.text, "assets/bad.json");
        // Fatal on purpose: the lines below read an error that only a refused document has. It
        // also ends the test, so later rows do not run after such a failure.
        ASSERT_FALSE(doc.ok());
        const ContentError& e = doc.error();
        EXPECT_EQ(e.file, "assets/bad.json");
        EXPECT_EQ(e.line, row.line);
        // For the row with too deep objects, each level takes the five characters {"a": and the
        // limit is 64, so the brace that goes too far is at column 5 * 64 + 1 = 321.
        EXPECT_EQ(e.column, row.column);
        if (row.path) {
            EXPECT_EQ(e.jsonPath, row.path);
        }
        EXPECT_NE(e.message.find(row.fragment), std::string::npos) << e.message;
    }
}

// The counterpart of the refusals above: exactly kJsonMaxDepth levels and the outermost int32 and
// double values must still be accepted, so that a limit cannot slip by one unnoticed.
TEST(JsonDocumentTest, AcceptsTheLimits) {
    std::string deepest = Repeat("[", kJsonMaxDepth) + Repeat("]", kJsonMaxDepth);
    EXPECT_TRUE(ParseJson(deepest, "x").ok());

    auto doc =
        ParseJson("[2147483647, -2147483648, 5.0, -0, -0.0, 1e-400, 1.7976931348623157e308]", "x");
    ASSERT_TRUE(doc.ok()) << doc.error().ToString();
    const auto& e = doc.value().Root().Elements();
    EXPECT_EQ(e[0].AsInt(), 2147483647);
    // Written as a subtraction because 2147483648 on its own does not fit a 32-bit int, and a
    // minus sign in front is applied only afterwards.
    EXPECT_EQ(e[1].AsInt(), -2147483647 - 1);
    // The spelling decides the kind, not the value: 5.0 is a float because of its decimal point,
    // while -0 has neither point nor exponent and stays an integer.
    EXPECT_TRUE(e[2].IsFloat());
    EXPECT_TRUE(e[3].IsInt());
    // The sign bit is tested because -0.0 == 0.0 is true, so a plain comparison would pass even if
    // the sign were lost.
    EXPECT_TRUE(std::signbit(e[4].AsNumber()));
    EXPECT_EQ(e[5].AsNumber(), 0.0); // too small rounds to zero
    EXPECT_EQ(e[6].AsNumber(), 1.7976931348623157e308);
}

// The raw and the ordinary literal join into one text. In the raw part the backslashes reach the
// parser as JSON escapes; in the ordinary part \xC3\xA9 is already two bytes of UTF-8 when the
// parser sees it.
TEST(JsonDocumentTest, DecodesStrings) {
    auto doc = ParseJson(R"(["a\"\\\/\b\f\n\r\t", "\u00e9\u20ac\ud83d\ude00", "caf)"
                         "\xC3\xA9\", \"\\u0000\"]",
                         "x");
    ASSERT_TRUE(doc.ok()) << doc.error().ToString();
    const auto& e = doc.value().Root().Elements();
    EXPECT_EQ(e[0].AsString(), "a\"\\/\b\f\n\r\t");
    // The three escapes give two, three and four bytes. The last is a surrogate pair: 0x10000 +
    // (0x3D << 10) + 0x200 = 0x1F600, a single character.
    EXPECT_EQ(e[1].AsString(), "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80");
    EXPECT_EQ(e[2].AsString(), "caf\xC3\xA9");
    // Built with a length of 1, because the literal "\0" would convert to an empty string.
    EXPECT_EQ(e[3].AsString(), std::string(1, '\0'));
}

TEST(JsonDocumentTest, RemembersPositionsOfNestedValuesAndKeys) {
    // Each literal is one line of the document, so a column can be counted within its own literal.
    const char* text = "{\n"
                       "  \"name\": \"Level\",\n"
                       "  \"subLevels\": [\n"
                       "    { \"playerUnits\": 5,\n"
                       "      \"lineLeft\": {\"ships\": [ {\"HP\": -3}, true ]} }\n"
                       "  ],\n"
                       "\t\"caf\xC3\xA9\": [null, 1.5]\n"
                       "}";
    auto doc = ParseJson(text, "x");
    ASSERT_TRUE(doc.ok()) << doc.error().ToString();
    const JsonValue& root = doc.value().Root();
    EXPECT_EQ(root.Line(), 1);
    EXPECT_EQ(root.Column(), 1);

    const JsonMember& name = root.Members()[0];
    EXPECT_EQ(name.key, "name");
    // A member keeps the position of its key apart from that of its value: the key starts at
    // column 3 and takes six characters, then come a colon and a space, so the value starts at 11.
    EXPECT_EQ(std::make_pair(name.line, name.column), std::make_pair(2, 3));
    EXPECT_EQ(std::make_pair(name.value.Line(), name.value.Column()), std::make_pair(2, 11));

    const JsonValue& wave = root.Find("subLevels")->Elements()[0];
    EXPECT_EQ(std::make_pair(wave.Line(), wave.Column()), std::make_pair(4, 5));
    // FindMember gives the whole member with the position of its key, where Find gives only the
    // value.
    const JsonMember* lineLeft = wave.FindMember("lineLeft");
    ASSERT_NE(lineLeft, nullptr);
    EXPECT_EQ(std::make_pair(lineLeft->line, lineLeft->column), std::make_pair(5, 7));
    const JsonValue& ships = *lineLeft->value.Find("ships");
    EXPECT_EQ(std::make_pair(ships.Line(), ships.Column()), std::make_pair(5, 29));
    const JsonValue& hp = *ships.Elements()[0].Find("HP");
    EXPECT_EQ(hp.AsInt(), -3);
    // A negative number begins at its minus sign, here column 38.
    EXPECT_EQ(std::make_pair(hp.Line(), hp.Column()), std::make_pair(5, 38));
    EXPECT_EQ(std::make_pair(ships.Elements()[1].Line(), ships.Elements()[1].Column()),
              std::make_pair(5, 43));

    // A tab is one column; the multi-byte key shifts the value by one column, not two.
    const JsonMember& cafe = root.Members()[2];
    EXPECT_EQ(std::make_pair(cafe.line, cafe.column), std::make_pair(7, 2));
    // The tab is column 1, the key fills 2 to 7, the bracket is at 10 and null at 11 to 14, which
    // puts 1.5 at 17. Counting bytes would give 18.
    EXPECT_EQ(cafe.value.Elements()[1].Column(), 17);
}

TEST(JsonDocumentTest, KeepsMembersInDocumentOrder) {
    // The keys are in an order that sorting would change, so members kept in a sorted map would
    // fail here.
    auto doc = ParseJson(R"({"z": 1, "a": 2, "m": 3})", "x");
    ASSERT_TRUE(doc.ok());
    std::vector<std::string> keys;
    for (const auto& m : doc.value().Root().Members())
        keys.push_back(m.key);
    EXPECT_EQ(keys, (std::vector<std::string>{"z", "a", "m"}));
}

// --- JsonReader ---------------------------------------------------------------------------

const char* const kLevel =
    "{\n"
    "  \"subLevels\": [\n"
    "    {\"lineLeft\": {\"ships\": []}},\n"
    "    {\"playerUnits\": 2.5,\n"
    "     \"lineLeft\": {\"ships\": [{\"ship\": \"Ship_9\", \"HP\": 5.0}]}}\n"
    "  ],\n"
    "  \"name\": \"Level_03\",\n"
    "  \"speed\": 1e300\n"
    "}";

// Parses kLevel anew for each test. Root() builds its reader from *doc_, so the document has to be
// set first and stays alive until the test is over.
class JsonReaderTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto parsed = ParseJson(kLevel, "assets/levels/level_03.json");
        // A fatal failure in SetUp keeps the test body from running, so Root() does not meet a
        // null doc_.
        ASSERT_TRUE(parsed.ok()) << parsed.error().ToString();
        doc_ = std::make_unique<JsonDocument>(std::move(parsed).value());
    }
    JsonReader Root() const { return JsonReader(*doc_); }
    JsonReader Ship() const {
        return Root().Field("subLevels").Index(1).Field("lineLeft").Field("ships").Index(0);
    }

    // Held by pointer so that the fixture can be constructed before there is a document.
    std::unique_ptr<JsonDocument> doc_;
};

TEST_F(JsonReaderTest, ReportsUnknownEnumValueAtItsPathAndPosition) {
    JsonReader ship = Ship().Field("ship");
    EXPECT_EQ(ship.Path(), "subLevels[1].lineLeft.ships[0].ship");
    auto kind = ship.Enum({"Ship_1", "ShipSuicide_1", "ShipSlow_1"});
    ASSERT_FALSE(kind.ok());
    // The whole text is compared: file, line, column, path and message, with the allowed names in
    // the order they were passed.
    EXPECT_EQ(kind.error().ToString(),
              "assets/levels/level_03.json:5:38: subLevels[1].lineLeft.ships[0].ship: unknown "
              "value \"Ship_9\" (expected one of Ship_1, ShipSuicide_1, ShipSlow_1)");
    // On a match Enum gives the index of the name in the list, here 1 for the second one, so the
    // order of the list is part of its meaning.
    EXPECT_EQ(Ship().Field("ship").Enum({"Ship_1", "Ship_9"}).value(), 1);
}

// One read through the reader and what it must answer.
struct ReadCase {
    const char* name;
    // The result is text whatever the type read, so that reads of ints, bools, floats and strings
    // fit in one table.
    std::function<Result<std::string>(const JsonReader&)> read;
    const char* expected; // value as text, or an error fragment when `line` > 0
    // A row that leaves this at 0 expects success. Positions start at 1, so 0 cannot be mistaken
    // for one.
    int line = 0;
    int column = 0;
    const char* path = "";
};

// Passes an error on unchanged and turns a value into text. A bool is promoted to int on the way,
// so true becomes "1".
template <class T> Result<std::string> AsText(const Result<T>& r) {
    if (!r.ok()) return r.error();
    // The choice has to be made at compile time, since std::to_string takes no std::string and the
    // other branch would not compile for one.
    if constexpr (std::is_same_v<T, std::string>)
        return r.value();
    else
        return std::to_string(r.value());
}

// A chain of Field and Index calls does not fail along the way: the first bad link is remembered
// and comes out at the final read, with its own path and position. The forgiving reads, such as
// IntOr and ElementsOrEmpty, accept a value that is missing but still report one of the wrong
// kind.
TEST_F(JsonReaderTest, TypedReads) {
    const ReadCase cases[] = {
        {"string", [](auto& r) { return AsText(r.Field("name").String()); }, "Level_03"},
        {"integral float reads as int", [this](auto&) { return AsText(Ship().Field("HP").Int()); },
         "5"},
        {"fallback for a missing field", [](auto& r) { return AsText(r.Field("hp").IntOr(7)); },
         "7"},
        {"fallback below a missing object",
         [](auto& r) { return AsText(r.Field("settings").Field("hasLeftGun").BoolOr(true)); }, "1"},
        {"empty list for a missing array",
         [](auto& r) {
             // A list has no AsText form, so the row compares its size.
             auto e = r.Field("checkpoints").ElementsOrEmpty();
             if (!e.ok()) return Result<std::string>(e.error());
             return Result<std::string>(std::to_string(e.value().size()));
         },
         "0"},
        {"fraction is not an int",
         [](auto& r) { return AsText(r.Field("subLevels").Index(1).Field("playerUnits").Int()); },
         "expected an integer, found 2.5", 4, 21, "subLevels[1].playerUnits"},
        {"string is not a number", [](auto& r) { return AsText(r.Field("name").Float()); },
         "expected a number, found a string", 7, 11, "name"},
        {"fallback does not hide a wrong kind",
         [](auto& r) { return AsText(r.Field("name").FloatOr(1.0f)); },
         "expected a number, found a string", 7, 11, "name"},
        {"beyond float range", [](auto& r) { return AsText(r.Field("speed").Float()); },
         "number 1e+300 is too large for a float", 8, 12, "speed"},
        {"missing field is reported at its object",
         [](auto& r) { return AsText(r.Field("subLevels").Index(0).Field("playerUnits").Int()); },
         "missing field \"playerUnits\"", 3, 5, "subLevels[0].playerUnits"},
        {"first missing link is reported",
         [](auto& r) { return AsText(r.Field("settings").Field("hasLeftGun").Bool()); },
         "missing field \"settings\"", 1, 1, "settings"},
        {"missing element",
         [](auto& r) { return AsText(r.Field("subLevels").Index(2).Field("name").String()); },
         "missing element 2 (the array has 2)", 2, 16, "subLevels[2]"},
        {"field of a non-object",
         [](auto& r) { return AsText(r.Field("name").Field("first").StringOr("x")); },
         "expected an object, found a string", 7, 11, "name"},
        {"index of a non-array",
         [](auto& r) { return AsText(r.Field("subLevels").Index(0).Index(0).IntOr(1)); },
         "expected an array, found an object", 3, 5, "subLevels[0]"},
        {"elements of an object",
         [](auto& r) {
             auto e = r.Field("subLevels").Index(0).Elements();
             // This row expects an error, so a success gives only "?" for the failed assertion to
             // print.
             return e.ok() ? Result<std::string>("?") : Result<std::string>(e.error());
         },
         "expected an array, found an object", 3, 5, "subLevels[0]"},
    };
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(c.name);
        Result<std::string> r = c.read(Root());
        if (c.line == 0) {
            // The streamed part is evaluated only when the assertion fails, so error() is asked
            // only of a failed result, and value() further down only of a good one.
            ASSERT_TRUE(r.ok()) << r.error().ToString();
            EXPECT_EQ(r.value(), c.expected);
            continue;
        }
        ASSERT_FALSE(r.ok()) << r.value();
        EXPECT_EQ(r.error().file, "assets/levels/level_03.json");
        EXPECT_EQ(r.error().line, c.line);
        EXPECT_EQ(r.error().column, c.column);
        EXPECT_EQ(r.error().jsonPath, c.path);
        // Unlike a value, which is compared whole, the expected text of an error is only searched
        // for in the message.
        EXPECT_NE(r.error().message.find(c.expected), std::string::npos) << r.error().message;
    }
}

TEST_F(JsonReaderTest, ExpectOnlyReportsTheUnknownKeyWithASuggestion) {
    // "subLevels" and "name" are allowed, so the first unknown key is "speed", one letter away
    // from "sped". The position 8:3 is that of the key, not of its value.
    auto r = Root().ExpectOnly({"subLevels", "name", "sped"});
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().ToString(), "assets/levels/level_03.json:8:3: speed: unknown field "
                                    "\"speed\" (did you mean \"sped\"?)");

    // No allowed name is near "HP", so the message lists the known fields instead of making a
    // suggestion.
    auto far = Ship().ExpectOnly({"ship", "startDelay", "movementSpeed"});
    ASSERT_FALSE(far.ok());
    EXPECT_EQ(far.error().jsonPath, "subLevels[1].lineLeft.ships[0].HP");
    // The key "HP" starts at column 48; its value would be at 54.
    EXPECT_EQ(far.error().column, 48);
    EXPECT_NE(far.error().message.find("(known fields: ship, startDelay, movementSpeed)"),
              std::string::npos)
        << far.error().message;

    // The list is what may appear, not what must: the ship has no "name" and still passes.
    EXPECT_TRUE(Ship().ExpectOnly({"ship", "HP", "name"}).ok());
    auto notObject = Root().Field("name").ExpectOnly({"a"});
    ASSERT_FALSE(notObject.ok());
    EXPECT_NE(notObject.error().message.find("expected an object, found a string"),
              std::string::npos);
}

TEST_F(JsonReaderTest, MembersAndCustomErrors) {
    auto members = Root().Members();
    ASSERT_TRUE(members.ok());
    ASSERT_EQ(members.value().size(), 3u);
    // The readers come in document order, so index 1 is the second key of kLevel.
    const JsonReader& name = members.value()[1];
    EXPECT_EQ(name.Key(), "name");
    EXPECT_EQ(name.Path(), "name");
    ContentError atValue = name.Error("level names start with \"Level_\"");
    EXPECT_EQ(std::make_pair(atValue.line, atValue.column), std::make_pair(7, 11));
    // Both calls take the caller's message and differ in where they point: Error at the value in
    // column 11, KeyError at the key in column 3.
    ContentError atKey = name.KeyError("unknown field \"name\"");
    EXPECT_EQ(std::make_pair(atKey.line, atKey.column), std::make_pair(7, 3));
}

TEST(JsonReaderPathTest, QuotesKeysThatAreNotPlainNames) {
    auto doc = ParseJson(R"({"a.b": {"": {"say \"hi\"": [1]}}})", "x");
    ASSERT_TRUE(doc.ok());
    // A dot, an empty key or a quote would make a dotted path ambiguous, so such keys are written
    // in brackets and quotes, with inner quotes escaped.
    JsonReader r = JsonReader(doc.value()).Field("a.b").Field("").Field("say \"hi\"").Index(0);
    EXPECT_EQ(r.Path(), R"(["a.b"][""]["say \"hi\""][0])");
    EXPECT_EQ(r.Int().value(), 1);
}

// Below a value that is missing or of the wrong kind, the path goes on with the keys and indices
// asked for, while the error names the first missing link or the value of the wrong kind.
TEST(JsonReaderPathTest, KeepsThePathBelowMissingAndBrokenValues) {
    auto doc = ParseJson("{\"list\": [1, {\"n\": \"x\"}], \"name\": \"s\"}", "x.json");
    ASSERT_TRUE(doc.ok());
    const JsonReader root(doc.value());

    // Nothing in this chain exists, not even its first key, yet Path() spells out all that was
    // asked for.
    JsonReader missing = root.Field("a b").Index(2).Field("c");
    EXPECT_EQ(missing.Path(), R"(["a b"][2].c)");
    // An error raised by the caller keeps the full path, while the failed read below names only
    // the first missing link.
    EXPECT_EQ(missing.Error("bad").jsonPath, R"(["a b"][2].c)");
    auto m = missing.Int();
    ASSERT_FALSE(m.ok());
    EXPECT_EQ(m.error().ToString(), R"(x.json:1:1: ["a b"]: missing field "a b")");

    JsonReader element = root.Field("list").Index(1).Field("n").Index(4).Field("k");
    EXPECT_EQ(element.Path(), "list[1].n[4].k");
    // The fallback is not used: "n" is there but holds a string, so Index(4) met a value of the
    // wrong kind. The error points at that string, in column 20.
    auto e = element.StringOr("fallback");
    ASSERT_FALSE(e.ok());
    EXPECT_EQ(e.error().ToString(), "x.json:1:20: list[1].n: expected an array, found a string");

    JsonReader past = root.Field("list").Index(5).Field("n");
    EXPECT_EQ(past.Path(), "list[5].n");
    // The list has two elements, so element 5 is merely missing and the fallback applies. Int() on
    // the same reader reports the gap at the position of the array, in column 10.
    EXPECT_EQ(past.IntOr(3).value(), 3);
    EXPECT_EQ(past.Int().error().ToString(),
              "x.json:1:10: list[5]: missing element 5 (the array has 2)");
}

TEST(ClosestNameTest, SuggestsOnlyNearNames) {
    const std::string_view names[] = {"speed", "name", "HP", "color", "movementSpeed"};
    // An empty second text means that no name is near enough. Both "hp" and "ab" differ from "HP"
    // in two letters, but only the first gets a suggestion, so a difference in case must weigh
    // less than a different letter.
    const std::pair<const char*, const char*> cases[] = {
        {"speeed", "speed"}, {"naem", "name"},
        {"colour", "color"}, {"movmentSped", "movementSpeed"},
        {"hp", "HP"},        {"ab", ""},
        {"velocity", ""},    {"", ""},
    };
    for (const auto& [word, expected] : cases) {
        SCOPED_TRACE(word);
        EXPECT_EQ(ClosestName(word, names), expected);
    }
}

TEST(ContentErrorTest, FormatsOnlyTheKnownParts) {
    // The inner braces fill file, line, column, path and message in that order. A line or column
    // of 0 and an empty file or path mean unknown, and ToString leaves them out along with their
    // separators.
    const std::pair<ContentError, const char*> cases[] = {
        {{"assets/a.json", 12, 7, "subLevels[1]", "bad"}, "assets/a.json:12:7: subLevels[1]: bad"},
        {{"assets/a.json", 12, 0, "", "bad"}, "assets/a.json:12: bad"},
        {{"assets/a.json", 0, 0, "x", "bad"}, "assets/a.json: x: bad"},
        {{"", 0, 0, "", "asset reference \"../x\" is bad"}, "asset reference \"../x\" is bad"},
    };
    for (const auto& [error, text] : cases)
        EXPECT_EQ(error.ToString(), text);

    // Has to exist before the call it observes. The log must then hold exactly one line, the same
    // text that ToString gives.
    LogCapture capture;
    LogContentError(cases[0].first);
    EXPECT_EQ(capture.Lines(), std::vector<std::string>{cases[0].second});
}

// Inputs the fuzzer once found troublesome: each must parse or fail cleanly, and a tree it
// yields must be walkable by the reader.
void WalkAll(const JsonReader& r) {
    (void)r.ExpectOnly({"name"});
    (void)r.Int();
    (void)r.Float();
    (void)r.String();
    // The result is named in the condition so that it outlives the loop over its elements. The
    // recursion goes no deeper than kJsonMaxDepth, since the parser refuses documents nested
    // further.
    if (auto e = r.Elements(); e.ok())
        for (const auto& x : e.value())
            WalkAll(x);
    if (auto m = r.Members(); m.ok())
        for (const auto& x : m.value())
            WalkAll(x);
}

TEST(JsonDocumentFuzzRegressionTest, FixturesParseWithoutCrashing) {
    const std::filesystem::path dir =
        std::filesystem::path(NB_SOURCE_DIR) / "tests/engine/io/fixtures/json_fuzz";
    // Checked first because directory_iterator throws on a folder that does not exist.
    ASSERT_TRUE(std::filesystem::is_directory(dir)) << dir;
    int count = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        SCOPED_TRACE(entry.path().filename().string());
        // Binary mode keeps line endings and stray bytes just as they are in the fixture.
        std::ifstream in(entry.path(), std::ios::binary);
        // The extra parentheses around the first argument keep the line from being read as the
        // declaration of a function.
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        auto doc = ParseJson(text, entry.path().filename().string());
        if (doc.ok()) {
            WalkAll(JsonReader(doc.value()));
        } else {
            // Even for odd input a refusal must come with a real position; 0 would mean an unknown
            // one.
            EXPECT_GT(doc.error().line, 0);
            EXPECT_GT(doc.error().column, 0);
        }
        ++count;
    }
    // With an empty folder the loop would pass without having tested anything.
    EXPECT_GT(count, 0);
}

} // namespace
} // namespace engine
