#include "cli/VersionText.h"

#include "analysis/JsonWriter.h"
#include "cli/Commands.h"
#include "platform/SystemServices.h"

namespace orvexa::cli {

namespace {

// Written by CMake into this file's compile definitions.
constexpr std::string_view kBuild = ORVEXA_BUILD_TYPE ", " ORVEXA_COMPILER ", " ORVEXA_TARGET;

}  // namespace

void PrintVersion(CommandContext& context) {
  const CommonOptions& common = context.Args().common;
  // Asked directly rather than through the context, which would also tell
  // the driver's problem on stderr: here it is part of the answer. A replay
  // needs no driver, and none is looked for.
  const DriverChoice choice =
      common.replay
          ? DriverChoice{}
          : context.Environment().chooseDriver(
                {common.virtualBox, common.driver, common.bench, &context.Environment().clock});
  const std::string version = platform::SystemServices::GetVersionString();
  const std::string driver = DriverName(common);
  std::ostream& out = context.Out();
  switch (context.Format()) {
    case OutputFormat::Text:
      out << "orvexa-cli " << version << "\nbuild: " << kBuild << "\ndriver: " << driver;
      if (!choice.problem.empty()) {
        out << " (not usable: " << choice.problem << ')';
      }
      out << '\n';
      break;
    case OutputFormat::Csv:
      out << "name,value\nversion," << CsvField(version) << "\nbuild," << CsvField(kBuild)
          << "\ndriver," << driver << "\ndriver_problem," << CsvField(choice.problem) << '\n';
      break;
    case OutputFormat::Json: {
      analysis::JsonWriter json;
      json.BeginObject(analysis::JsonWriter::Layout::Inline)
          .Field("program", "orvexa-cli")
          .Field("version", version)
          .Field("build", kBuild)
          .Field("driver", driver)
          .Field("driver_problem", choice.problem)
          .EndObject();
      context.PrintJson(json);
      break;
    }
  }
}

}  // namespace orvexa::cli
