/*
 * Puts logged wire commands into readable lines and tells routine polling from the rest. Both
 * functions look only at the command they are given, and a request's first byte decides how it is
 * read.
 */
#include "bench/WireText.h"

#include <QStringList>

#include "protocol/BoxProtocol.h"
#include "sim/VirtualBox.h"

namespace orvexa::bench {

namespace {

// A read of all registers answers 112 bytes; its head is enough to tell it.
constexpr std::size_t kShownReplyBytes = 8;

QString Hex(std::uint8_t byte) {
  return QStringLiteral("%1").arg(byte, 2, 16, QLatin1Char('0')).toUpper();
}

}  // namespace

QString WireCommandText(const sim::WireCommand& command) {
  QStringList parts;
  for (std::size_t i = 0; i < command.request.size(); ++i) {
    const std::uint8_t byte = command.request[i];
    // The first byte is the command letter and is shown as a character, the others as two hex
    // digits.
    parts.append(i == 0 ? QString(QChar(byte)) : Hex(byte));
  }
  parts.append(QStringLiteral("\u2192"));
  if (command.reply.empty()) {
    parts.append(QStringLiteral("no reply"));
  }
  const bool cut = command.reply.size() > kShownReplyBytes;
  // A cut reply gives up two more places to the ellipsis and length: 8 bytes are shown whole, 9
  // show 6 and then the count.
  const std::size_t shown = cut ? kShownReplyBytes - 2 : command.reply.size();
  for (std::size_t i = 0; i < shown; ++i) {
    parts.append(Hex(command.reply[i]));
  }
  if (cut) {
    parts.append(QStringLiteral("\u2026 (%1 bytes)").arg(command.reply.size()));
  }
  return parts.join(QLatin1Char(' '));
}

bool IsRoutinePoll(const sim::WireCommand& command) {
  if (command.request.empty()) {
    return false;
  }
  switch (command.request[0]) {
    case protocol::kReadOutputs:
    case protocol::kScanBus:
      return true;
    case protocol::kInterface:
      return command.request.size() > 1 && command.request[1] == protocol::kQuerySupply;
    default:
      return false;
  }
}

}  // namespace orvexa::bench
