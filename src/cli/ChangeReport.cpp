/*
 * Prints before-and-after pairs for the commands that change something, with the format chosen
 * anew for each pair but the CSV header written once ahead of them.
 */
#include "cli/ChangeReport.h"

#include "analysis/JsonWriter.h"
#include "cli/Commands.h"

namespace orvexa::cli {

void PrintChanges(CommandContext& context, const std::vector<Change>& changes) {
  std::ostream& out = context.Out();
  // Without any changes CSV still gets its header, while text and JSON print nothing.
  if (context.Format() == OutputFormat::Csv) {
    out << "changed,before,after\n";
  }
  for (const Change& change : changes) {
    switch (context.Format()) {
      case OutputFormat::Text:
        out << change.what << ": " << change.before << " -> " << change.after << '\n';
        break;
      case OutputFormat::Csv:
        // All three values go through CsvField, as the texts come from the caller.
        out << CsvField(change.what) << ',' << CsvField(change.before) << ','
            << CsvField(change.after) << '\n';
        break;
      case OutputFormat::Json: {
        analysis::JsonWriter json;
        json.BeginObject(analysis::JsonWriter::Layout::Inline)
            .Field("changed", change.what)
            .Field("before", change.before)
            .Field("after", change.after)
            .EndObject();
        context.PrintJson(json);
        break;
      }
    }
  }
}

}  // namespace orvexa::cli
