// Number texts: '.', fixed decimals, halves away from zero on the value as a
// person reads it, no thousands separator, whatever the locale.
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <limits>
#include <locale>
#include <sstream>
#include <string>

#include "chip/NumberFormat.h"
#include "chip/Readout.h"

namespace orvexa::chip {
namespace {

struct FixedCase {
  double value;
  int decimals;
  const char* text;
};

TEST(NumberFormatTest, FixedDecimalsWithHalvesAwayFromZero) {
  const FixedCase cases[] = {
      {5.625, 2, "5.63"},
      {6.25, 1, "6.3"},
      {0.0625 * 100, 1, "6.3"},
      {2.675, 2, "2.68"},  // stored as 2.67499999999999982...
      {1.005, 2, "1.01"},  // stored as 1.00499999999999989...
      {1.45, 1, "1.5"},    // stored as 1.44999999999999995...
      {0.125, 2, "0.13"},
      {0.124, 2, "0.12"},
      {2.5, 0, "3"},
      {0.5, 0, "1"},
      {-2.5, 0, "-3"},
      {-5.625, 2, "-5.63"},
      {9.995, 2, "10.00"},
      {99.95, 1, "100.0"},
      {0.1 + 0.2, 2, "0.30"},
      {1.0 / 3.0, 4, "0.3333"},
      {2.0 / 3.0, 4, "0.6667"},
      {359.912109375, 2, "359.91"},
      {359.912109375, 4, "359.9121"},
      {90.0, 2, "90.00"},
      {7.0, 0, "7"},
      {0.0, 2, "0.00"},
      {-0.0, 1, "0.0"},
      {-0.001, 2, "0.00"},
      {122760.0, 1, "122760.0"},
      {1234567.891, 2, "1234567.89"},
      {1e21, 0, "1000000000000000000000"},
      {5e-324, 2, "0.00"},
      {0.05, 1, "0.1"},
      {0.049999, 1, "0.0"},
  };
  for (const FixedCase& c : cases) {
    EXPECT_EQ(FormatFixed(c.value, c.decimals), c.text) << c.value << " with " << c.decimals;
  }
}

TEST(NumberFormatTest, NonFiniteValuesHaveFixedTexts) {
  EXPECT_EQ(FormatFixed(std::numeric_limits<double>::quiet_NaN(), 2), "nan");
  EXPECT_EQ(FormatFixed(std::numeric_limits<double>::infinity(), 2), "inf");
  EXPECT_EQ(FormatFixed(-std::numeric_limits<double>::infinity(), 2), "-inf");
  EXPECT_EQ(FormatFixed(std::numeric_limits<double>::max(), 0).size(), 309u);
}

TEST(NumberFormatTest, IntegersInPlainDecimal) {
  EXPECT_EQ(FormatInteger(0), "0");
  EXPECT_EQ(FormatInteger(4095), "4095");
  EXPECT_EQ(FormatInteger(-12), "-12");
  EXPECT_EQ(FormatInteger(1234567), "1234567");
}

// A German-style C++ locale: ',' as the decimal point and '.' between groups
// of three.
class CommaNumpunct : public std::numpunct<char> {
 protected:
  char do_decimal_point() const override { return ','; }
  char do_thousands_sep() const override { return '.'; }
  std::string do_grouping() const override { return "\3"; }
};

// Sets the global C++ locale (and, when the system has one, a comma-decimal
// C locale) for one test and restores both afterwards.
class CommaLocale {
 public:
  CommaLocale()
      : previous_(std::locale::global(std::locale(std::locale::classic(), new CommaNumpunct))),
        previousC_(std::setlocale(LC_ALL, nullptr)) {
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "de_DE", "German_Germany.1252"}) {
      if (std::setlocale(LC_ALL, name) != nullptr) {
        cName_ = name;
        break;
      }
    }
  }
  ~CommaLocale() {
    std::locale::global(previous_);
    std::setlocale(LC_ALL, previousC_.c_str());
  }
  const std::string& CName() const { return cName_; }

 private:
  std::locale previous_;
  std::string previousC_;
  std::string cName_;
};

TEST(NumberFormatTest, ACommaDecimalLocaleStillGivesPointsAndNoSeparators) {
  const CommaLocale locale;
  // The locale is really in force for iostreams.
  std::ostringstream stream;
  stream << 1234.5;
  ASSERT_EQ(stream.str(), "1.234,5");
  RecordProperty("c_locale", locale.CName().empty() ? "none available" : locale.CName());

  EXPECT_EQ(FormatFixed(1234.5, 2), "1234.50");
  EXPECT_EQ(FormatFixed(5.625, 2), "5.63");
  EXPECT_EQ(FormatInteger(1234567), "1234567");
  EXPECT_EQ(DegreesText(64), "5.63\xC2\xB0");
  EXPECT_EQ(SpeedText(1023, 2048.0), "2046.00 Hz \r\n122760.0 RPM");
  EXPECT_EQ(AgcText(0, 1 << 12), "6.3%");
  EXPECT_EQ(NumberText(4095, 4096, 12), "4095 /4096");
}

}  // namespace
}  // namespace orvexa::chip
