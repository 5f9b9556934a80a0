// The lab's figures as JSON and CSV.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "analysis/LabReport.h"

namespace orvexa::analysis::testing {
namespace {

// Checks the text that the lab's reports produce, without a chip or a measurement run. Results are
// filled in by hand, passed through NoiseJson, LinearityJson or ErrorCurveCsv, and the returned
// string is examined. The writer and the CSV are compared whole, so a changed space or line end
// fails them; the JSON reports are only searched for fragments through Has, which leaves the order
// of their fields free.
bool Has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

TEST(JsonWriter, IndentsNestsAndKeepsInlineRecordsOnOneLine) {
  JsonWriter json;
  json.BeginObject()
      .Field("name", "a \"quoted\"\\ line\n\x01")
      .Field("count", 3)
      .Field("ok", true)
      .Field("ratio", 0.1 + 0.2)
      .Field("missing", std::numeric_limits<double>::quiet_NaN())
      .Key("empty")
      .BeginArray()
      .EndArray()
      .Key("points")
      .BeginArray();
  json.BeginObject(JsonWriter::Layout::Inline).Field("x", 1.5).Field("y", -2e-9).EndObject();
  // A whole double prints without a decimal point, and 1234567.8 is rounded to seven significant
  // digits, 1234568.
  json.BeginObject(JsonWriter::Layout::Inline).Field("x", 360.0).Field("y", 1234567.8).EndObject();
  json.EndArray().EndObject();

  EXPECT_EQ(json.Text(),
            "{\n"
            "  \"name\": \"a \\\"quoted\\\"\\\\ line\\n\\u0001\",\n"
            "  \"count\": 3,\n"
            "  \"ok\": true,\n"
            "  \"ratio\": 0.3,\n"
            "  \"missing\": null,\n"
            "  \"empty\": [],\n"
            "  \"points\": [\n"
            "    {\"x\": 1.5, \"y\": -2e-09},\n"
            "    {\"x\": 360, \"y\": 1234568}\n"
            "  ]\n"
            "}\n");
}

NoiseResult SomeNoise() {
  NoiseResult noise;
  noise.samples = 198;
  noise.failed = 2;
  noise.meanCounts = 4095.5;
  noise.stdCounts = 1.25;
  noise.peakToPeakCounts = 3;
  // The counts add up to the 198 samples (10 + 90 + 95 + 3). The bins run across the wrap from
  // 4095 to 0, so 4094 to 1 spans the 3 counts given as peak to peak.
  noise.histogram = {{4094, 10}, {4095, 90}, {0, 95}, {1, 3}};
  noise.magnet.inRange = 198;
  // An AGC of 8 is what the report shows as 50 percent.
  noise.magnet.agcMin = noise.magnet.agcMax = 8;
  return noise;
}

TEST(LabReport, NoiseHasItsFiguresHistogramAndMagnet) {
  const std::string json = NoiseJson(SomeNoise());
  // Entries that end after the colon check only that the key is there, since SomeNoise leaves
  // those fields unset or they are derived from others.
  for (const char* key :
       {"\"samples\": 198", "\"failed\": 2", "\"mean_counts\": 4095.5", "\"std_counts\": 1.25",
        "\"std_deg\": ", "\"readout_std_counts\": ", "\"peak_to_peak_counts\": 3",
        "\"peak_to_peak_deg\": ", "\"mean_deg\": ", "\"duration_s\": ",
        "{\"counts\": 4095, \"readouts\": 90}", "\"agc_max_percent\": 50",
        "\"verdict\": \"Magnet in range, AGC 50.0%\""}) {
    EXPECT_TRUE(Has(json, key)) << key << " in\n" << json;
  }
}

TEST(LabReport, ARefusedMeasurementSaysWhyInPlaceOfFigures) {
  NoiseResult noise;
  noise.refusal = Refusal::NoReadouts;
  noise.refusalReason = "No readout succeeded.";
  noise.failed = 200;
  const std::string noiseJson = NoiseJson(noise);
  EXPECT_TRUE(Has(noiseJson, "\"refusal\": \"no_readouts\""));
  EXPECT_TRUE(Has(noiseJson, "\"refused\": \"No readout succeeded.\""));
  EXPECT_FALSE(Has(noiseJson, "std_counts"));
  EXPECT_FALSE(Has(noiseJson, "agc_min_percent")) << "no AGC was seen";

  LinearityResult linearity;
  linearity.refusal = Refusal::LessThanOneTurn;
  linearity.refusalReason = "The magnet turned 0.50 turns in one direction.";
  // The curve is asked for here, so its absence below does not come from the default of leaving it
  // out.
  const std::string linearityJson = LinearityJson(linearity, true);
  EXPECT_TRUE(Has(linearityJson, "\"refusal\": \"less_than_one_turn\""));
  EXPECT_FALSE(Has(linearityJson, "harmonics"));
  EXPECT_FALSE(Has(linearityJson, "error_curve"));
}

LinearityResult SomeLinearity() {
  LinearityResult result;
  result.samples = 400;
  result.used = 398;
  result.turns = 3.0;
  // All eight orders are filled, seven of them with zero, because the report lists an order even
  // when its amplitude is 0.
  for (int order = 1; order <= 8; ++order) {
    result.harmonics.push_back({order, order == 1 ? 0.5 : 0.0, order == 1 ? 90.0 : 0.0});
  }
  result.peakToPeakDegrees = 1.0;
  // The angles are out of order on purpose: the CSV test relies on it to see the sorting.
  result.errorCurve = {{200.0, 0.25, 1}, {10.5, -0.125, 1}, {359.95, 0.0001, -1}};
  return result;
}

TEST(LabReport, LinearityHasItsFiguresAndTheCurveWhenAsked) {
  LinearityResult result = SomeLinearity();
  const std::string json = LinearityJson(result);
  for (const char* key :
       {"\"samples\": 400", "\"failed\": 0", "\"used\": 398", "\"turns\": 3",
        "\"peak_to_peak_deg\": 1", "\"curve_peak_to_peak_deg\": ", "\"noise_deg\": ",
        "\"both_directions\": false", "\"speed_turns_per_s\": ", "\"readouts_per_turn\": ",
        "{\"order\": 1, \"amplitude_deg\": 0.5, \"phase_deg\": 90}",
        "{\"order\": 8, \"amplitude_deg\": 0, \"phase_deg\": 0}", "\"magnet\": {"}) {
    EXPECT_TRUE(Has(json, key)) << key << " in\n" << json;
  }
  EXPECT_FALSE(Has(json, "hysteresis_deg")) << "one direction only";
  EXPECT_FALSE(Has(json, "error_curve"));

  // Until this is set the optional is empty and its key is left out altogether, not written as
  // null.
  result.hysteresisDegrees = 0.02;
  const std::string withCurve = LinearityJson(result, true);
  EXPECT_TRUE(Has(withCurve, "\"hysteresis_deg\": 0.02"));
  EXPECT_TRUE(Has(withCurve, "{\"angle_deg\": 200, \"error_deg\": 0.25, \"direction\": 1}"));
}

TEST(LabReport, TheErrorCurveCsvIsSortedByAngle) {
  // Four decimals are kept, just enough for the 0.0001 point, and the direction has no column.
  EXPECT_EQ(ErrorCurveCsv(SomeLinearity()),
            "angle_deg,error_deg\n"
            "10.5000,-0.1250\n"
            "200.0000,0.2500\n"
            "359.9500,0.0001\n");
}

}  // namespace
}  // namespace orvexa::analysis::testing
