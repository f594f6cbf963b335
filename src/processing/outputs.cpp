#include "processing/outputs.h"

namespace processing {

QString mark_of(OutputKind kind) {
  switch (kind) {
    case OutputKind::Ean128: return QStringLiteral("EAN128");
    case OutputKind::Pdf417: return QStringLiteral("PDF");
    case OutputKind::Chip: return QStringLiteral("CHIP");
    case OutputKind::ChipLab: return QStringLiteral("CHIPL");
    case OutputKind::Csv: return QStringLiteral("CSV");
  }
  return {};
}

OutputRunner* processing_outputs() { return nullptr; }

}  // namespace processing
