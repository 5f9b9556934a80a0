// The capture reader: every way a file can be wrong gives the line and what
// is wrong; texts and bytes of any kind come back exactly as written.
#include <gtest/gtest.h>

#include <string>

#include "CaptureFixture.h"
#include "capture/CaptureRecords.h"

namespace orvexa::capture {
namespace {

// Feeds ParseCapture capture files built in memory and checks both outcomes: a bad file yields no
// capture but a line number and a message, a good one the header, the calls and the end. The
// constants here are valid record lines, and each bad file is made by cutting, reordering, editing
// or adding to them behind a valid header. The last two tests cover text: one sends records
// through HeaderLine and CallLine and back, the other reads escapes those functions need not
// produce themselves.
const std::string kList =
    R"({"n":2,"t":10,"d":3,"call":"GetDeviceInfoList","asked":1,"status":0,"filled":1,)"
    R"("list":[{"flags":0,"type":5,"id":67330049,"location":4113,"serial":"ORX001",)"
    R"("description":"Orvexa interface","handle":0}]})"
    "\n";
// Call 1 at time 0, which has to stand before kList, call 2 at time 10: the reader refuses a gap
// in the numbers and a time that goes back.
const std::string kCount =
    R"({"n":1,"t":0,"d":5,"call":"CreateDeviceInfoList","status":0,"devices":1})"
    "\n";
// No record may follow this one, but a capture without it is still read, as the last two tests do.
const std::string kEnd = R"({"end":"closed","t":20})"
                         "\n";

std::string Header() {
  return HeaderLine(TestHeader());
}

struct BadFile {
  // Becomes part of the test's name, so it must be unique and hold only letters, digits or
  // underscores.
  const char* name;
  std::string text;
  std::size_t line;
  // Only a part of the message, searched for anywhere in it.
  std::string says;
};

// GoogleTest finds this by argument type and prints the case's name in place of the struct's raw
// bytes.
void PrintTo(const BadFile& file, std::ostream* out) {
  *out << file.name;
}

class BadFileTest : public ::testing::TestWithParam<BadFile> {};

TEST_P(BadFileTest, NamesTheLineAndWhatIsWrong) {
  const BadFile& file = GetParam();
  const CaptureReading reading = ParseCapture(file.text);
  EXPECT_FALSE(reading.capture.has_value());
  EXPECT_EQ(reading.errorLine, file.line);
  EXPECT_EQ(reading.error.rfind("line " + std::to_string(file.line) + ": ", 0), 0u)
      << reading.error;
  EXPECT_NE(reading.error.find(file.says), std::string::npos) << reading.error;
}

// Changes the first match only, in its own copy, so the shared constants stay whole. If the text
// sought is absent, find gives npos and replace throws std::out_of_range, so a row cannot silently
// test an unedited line.
std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  text.replace(text.find(from), from.size(), to);
  return text;
}

INSTANTIATE_TEST_SUITE_P(
    Files, BadFileTest,
    ::testing::Values(
        BadFile{"Empty", "", 1, "the file is empty"},
        BadFile{"CutOffInsideALine", Header() + kCount + kList.substr(0, 40), 3,
                "the line is cut off"},
        BadFile{"CutOffBeforeTheLineEnd", Header() + kCount.substr(0, kCount.size() - 1), 2,
                "the line is cut off"},
        BadFile{"CorruptJson",
                Header() + R"({"n":1,"t":0,)"
                           "\n",
                2, "not JSON"},
        BadFile{"Garbage", Header() + "\x01\xff\x80garbage\n", 2, "not JSON"},
        BadFile{"TooDeep", Header() + std::string(100, '[') + std::string(100, ']') + "\n", 2,
                "nested too deep"},
        BadFile{"TwiceTheSameKey",
                Header() + Replaced(kCount, R"("devices":1)", R"("devices":1,"devices":2)"), 2,
                "appears twice"},
        BadFile{"OtherVersion", Replaced(Header(), R"("version":1)", R"("version":2)") + kCount, 1,
                "the capture's format version is 2; this program reads version 1"},
        BadFile{"OtherFormat", Replaced(Header(), "orvexa-capture", "csv") + kCount, 1,
                "the file is no capture"},
        BadFile{"NoHeader", kCount + kList, 1, "does not start with a capture's header"},
        BadFile{"SecondHeader", Header() + kCount + Header(), 3, "a second header"},
        BadFile{"UnknownRecord",
                Header() + R"({"reset":true})"
                           "\n",
                2, "no record of a capture"},
        BadFile{"UnknownCall", Header() + Replaced(kCount, "CreateDeviceInfoList", "Reset"), 2,
                "unknown call \"Reset\""},
        BadFile{"MissingStatus", Header() + Replaced(kCount, R"("status":0,)", ""), 2,
                "the record has no \"status\""},
        BadFile{"MissingResult", Header() + Replaced(kCount, R"(,"devices":1)", ""), 2,
                "the record has no \"devices\""},
        BadFile{"NegativeTime", Header() + Replaced(kCount, R"("t":0)", R"("t":-5)"), 2,
                "\"t\" is not a time in microseconds"},
        BadFile{"ByteTooLarge",
                Header() +
                    R"({"n":1,"t":0,"d":0,"call":"SetLatencyTimer","handle":1,"ms":300,"status":0})"
                    "\n",
                2, "\"ms\" is not a whole number from 0 to 255"},
        BadFile{
            "BadHex",
            Header() +
                R"({"n":1,"t":0,"d":0,"call":"Write","handle":1,"bytes":"5g","status":0,"written":1})"
                "\n",
            2, "\"bytes\" is not bytes in hex"},
        BadFile{
            "ReadMoreThanAsked",
            Header() +
                R"({"n":1,"t":0,"d":0,"call":"Read","handle":1,"to_read":1,"status":0,"bytes":"0102"})"
                "\n",
            2, "more bytes than it asked for"},
        BadFile{"ListLongerThanAsked",
                Header() + kCount + Replaced(kList, R"("asked":1)", R"("asked":0)"), 3,
                "more entries than were asked for"},
        BadFile{"TimeGoesBackwards", Header() + Replaced(kCount, R"("t":0)", R"("t":50)") + kList,
                3, "before the call before it"},
        BadFile{"CallMissing", Header() + kCount + Replaced(kList, R"("n":2)", R"("n":3)"), 3,
                "call 3 where call 2 should be"},
        BadFile{"LineAfterTheEnd", Header() + kCount + kEnd + kList, 4,
                "a line after the capture's end"},
        BadFile{"EmptyLine", Header() + kCount + "\n" + kList, 3, "the line is empty"},
        BadFile{"LoneSurrogate", Header() + Replaced(kList, "ORX001", "\\ud800"), 2,
                "a lone surrogate"}),
    [](const ::testing::TestParamInfo<BadFile>& file) { return file.param.name; });

TEST(CaptureReaderTest, AGoodFileIsReadWhole) {
  const CaptureReading reading = ParseCapture(Header() + kCount + kList + kEnd);
  // Stops the test here on failure, since the next line dereferences the optional.
  ASSERT_TRUE(reading.capture.has_value()) << reading.error;
  const Capture& capture = *reading.capture;
  EXPECT_EQ(capture.header, TestHeader());
  ASSERT_EQ(capture.calls.size(), 2u);
  EXPECT_EQ(capture.calls[1].devices.at(0).serialNumber, "ORX001");
  EXPECT_EQ(capture.calls[1].devices.at(0).location, 4113u);
  EXPECT_EQ(capture.end, (CaptureEnd{20, EndReason::Closed}));
}

TEST(CaptureReaderTest, TextsOfAnyBytesComeBackExactly) {
  DriverCall list;
  list.number = 1;
  list.kind = CallKind::GetDeviceInfoList;
  // Must be no less than the number of entries below, or the reader refuses the record.
  list.asked = 3;
  list.count = 3;
  // A serial number that fills its field with no zero byte, quotes and
  // control characters, and bytes that are no UTF-8.
  list.devices = {
      {1, 5, 0x04036001, 0x1011, "0123456789ABCDEF", "say \"hi\"\\\n\t\x01\x7f end", 0x1000},
      {0, 5, 0x04036001, 0x1012, "\xff\xfe\x80", "Orvexa \xc3\xa9 \xe2\x82\xac", 0},
      {0, 8, 0, 0, "", "", 0},
  };
  CaptureHeader header = TestHeader();
  // The byte E9 followed by "l" is not valid UTF-8, so the header's texts have to keep such bytes
  // too.
  header.commandLine = std::vector<std::string>{"orvexa-cli", "program", "b\xe9la.orx"};
  const std::string text = HeaderLine(header) + CallLine(list);
  const CaptureReading reading = ParseCapture(text);
  ASSERT_TRUE(reading.capture.has_value()) << reading.error;
  EXPECT_EQ(reading.capture->header, header);
  ASSERT_EQ(reading.capture->calls.size(), 1u);
  EXPECT_EQ(reading.capture->calls[0], list);
  for (const DeviceEntry& entry : list.devices) {
    // The way through Node() and back must lose nothing either, even for the first serial number,
    // which has no zero byte to mark its end.
    EXPECT_EQ(DeviceEntry::From(entry.Node()), entry);
  }
}

TEST(CaptureReaderTest, EscapesAsOtherJsonWritersSpellThemAreRead) {
  // As a script's JSON library writes it: every character past ASCII escaped.
  const std::string line =
      R"({"n":1,"t":0,"d":0,"call":"OpenEx","serial":"\u004fRX\u00e9\ud83d\ude00","flags":1,)"
      R"("status":0,"handle":7,"description":"a\/b"})"
      "\n";
  const CaptureReading reading = ParseCapture(Header() + line);
  ASSERT_TRUE(reading.capture.has_value()) << reading.error;
  // The raw string leaves the escapes for the reader to decode: 004f is "O", 00e9 becomes the two
  // bytes C3 A9, and the pair d83d de00 joins into the single character U+1F600, four bytes in
  // UTF-8.
  EXPECT_EQ(reading.capture->calls[0].serialNumber, "ORX\xc3\xa9\xf0\x9f\x98\x80");
  EXPECT_EQ(reading.capture->calls[0].openedDescription, "a/b");
}

}  // namespace
}  // namespace orvexa::capture
