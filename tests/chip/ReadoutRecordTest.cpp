// A readout as a row of data: the columns, their formats, a failed readout.
#include <gtest/gtest.h>

#include "chip/ReadoutRecord.h"

namespace orvexa::chip {
namespace {

// Checks how a readout becomes one CSV row and one JSON object. RecordReadout decodes the output
// registers 32 to 35 with the derived values of a SharedState, while FailedReadout keeps just a
// time. Both records go through the same two writers, whose values must follow the order of
// ReadoutCsvHeader. The helper's state has a 10-bit resolution and a tacho full scale of 1024 Hz.
link::SharedState StateWithOutputs(std::uint16_t reg32, std::uint16_t reg33, std::uint16_t reg34,
                                   std::uint16_t reg35) {
  link::SharedState state;
  state.RegMirror[32] = reg32;
  state.RegMirror[33] = reg33;
  state.RegMirror[34] = reg34;
  state.RegMirror[35] = reg35;
  state.ResolutionCounts = 1024;
  state.ResolutionBits = 10;
  state.TachoFullScale = 1024.0;
  return state;
}

TEST(ReadoutRecordTest, HeaderNamesTheColumnsInOrder) {
  EXPECT_EQ(ReadoutCsvHeader(),
            "time_ms,relative_counts,resolution,degrees,absolute_counts,magnet_status,"
            "speed_hz,speed_rpm,agc_percent");
}

TEST(ReadoutRecordTest, RowCarriesTheReadoutsValuesWithItsDecimals) {
  // Position 1025 of 4096 (warning bit set), absolute 4095, too far, tacho 256
  // of 1024 at 1024 Hz, AGC gain 11 (+1 for too far).
  const link::SharedState state = StateWithOutputs(0x8000 | 1025, 0x8FFF, 0x4000, 0xB000 | 256);
  // The relative counts drop two bits, 1025 >> 2 = 256, but the degrees use all twelve: 1025 * 360
  // / 4096 = 90.088.
  const ReadoutRecord record = RecordReadout(state, 1250);
  EXPECT_EQ(ReadoutCsvRow(record), "1250,256,1024,90.09,4095,Magnet too far,256.00,15360.0,75.0");
  EXPECT_EQ(ReadoutJsonObject(record),
            "{\"time_ms\":1250,\"relative_counts\":256,\"resolution\":1024,\"degrees\":90.09,"
            "\"absolute_counts\":4095,\"magnet_status\":\"Magnet too far\",\"speed_hz\":256.00,"
            "\"speed_rpm\":15360.0,\"agc_percent\":75.0}");
}

TEST(ReadoutRecordTest, FailedReadoutKeepsItsTimeAndNothingElse) {
  // This time is above the signed 32-bit range. The row keeps its eight commas, so the columns
  // stay aligned.
  const ReadoutRecord record = FailedReadout(4000000000u);
  EXPECT_EQ(ReadoutCsvRow(record), "4000000000,,,,,No reply,,,");
  EXPECT_EQ(ReadoutJsonObject(record),
            "{\"time_ms\":4000000000,\"relative_counts\":null,\"resolution\":null,"
            "\"degrees\":null,\"absolute_counts\":null,\"magnet_status\":\"No reply\","
            "\"speed_hz\":null,\"speed_rpm\":null,\"agc_percent\":null}");
}

TEST(ReadoutRecordTest, BeforeAnyConfigurationTheDerivedColumnsAreZero) {
  // The degrees need no configuration: 2048 of 4096 is 180.
  link::SharedState state;
  state.RegMirror[32] = 2048;
  EXPECT_EQ(ReadoutCsvRow(RecordReadout(state, 0)), "0,0,0,180.00,0,Magnet in range,0.00,0.0,0.0");
}

}  // namespace
}  // namespace orvexa::chip
