#include "processing/outputs.h"

#include "common/messaggio.h"
#include "emission/processing_outputs.h"
#include "platform/ui/modal.h"
#include "platform/ui/prompt.h"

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

void show_refusal(OutputKind kind, const QString& message, QWidget* parent) {
  if (message.isEmpty()) return;
  if (kind == OutputKind::Chip || kind == OutputKind::ChipLab)
    common::msg(message, parent);
  else
    ui::message(message);
}

namespace {

// The outputs of emission/processing_outputs.h behind the check/produce pair: produce()
// builds again what check() built from the same call (the card and the labels, which the
// user answered for in check(), are kept from it), and then makes it.
class ProgramOutputs : public OutputRunner {
 public:
  explicit ProgramOutputs(emission::ProcessingPlace place) : place_(std::move(place)) {}

  platform::Status check(const OutputCall& c) override {
    switch (c.kind) {
      case OutputKind::Pdf417: return status(emission::pdf_check(place_, c.row, c.parte, c.peso, c.code));
      case OutputKind::Chip: return card_ready(emission::chip_check(place_, c.row, c.peso, c.code));
      case OutputKind::ChipLab: return card_ready(card(c));
      case OutputKind::Csv: return status(emission::csv_check(place_, c.row, c.parte, c.peso, emission::CsvMethod::Csv));
      case OutputKind::Ean128: return answer_ean128(c);
    }
    return platform::fail("Uscita sconosciuta");
  }

  platform::Status produce(const OutputCall& c) override {
    switch (c.kind) {
      case OutputKind::Pdf417: {
        auto label = emission::pdf_check(place_, c.row, c.parte, c.peso, c.code);
        if (!label) return label.error();
        return emission::pdf_production(place_, *label);
      }
      case OutputKind::Chip:
      case OutputKind::ChipLab: {
        if (!card_) return platform::fail("Chip card non preparata");
        const emission::PreparedCard prepared = *std::exchange(card_, std::nullopt);
        return emission::card_production(place_, prepared);
      }
      case OutputKind::Csv: {
        auto csv = emission::csv_check(place_, c.row, c.parte, c.peso, emission::CsvMethod::Csv);
        if (!csv) return csv.error();
        return emission::csv_production(*csv);
      }
      case OutputKind::Ean128: {
        if (!ean128_) return platform::fail("Etichette EAN128 non preparate");
        emission::Ean128Logic logic(place_, c.row, c.parte, c.peso, {});
        static_cast<emission::SectioningChoices&>(logic) = *std::exchange(ean128_, std::nullopt);
        return logic.print_answered();
      }
    }
    return platform::fail("Uscita sconosciuta");
  }

 private:
  template <class T>
  static platform::Status status(const platform::Result<T>& r) {
    return r ? platform::Status() : platform::Status(r.error());
  }
  // The writer is there, the card's number typed and the card put in, before the mark.
  platform::Status card_ready(platform::Result<emission::PreparedCard> prepared) {
    if (!prepared) return prepared.error();
    emission::ask_card_number(place_, *prepared);
    card_ = std::move(*prepared);
    return {};
  }
  platform::Result<emission::PreparedCard> card(const OutputCall& c) {
    return emission::chiplab_check(place_, c.row, c.parte, c.peso, c.code, emission::ProcessingForm::SlaughterForm);
  }
  // The form is answered before the mark: its "Emissione EAN128" passes every check of the
  // labels and the printer and stops where it would mark; produce() prints those labels.
  platform::Status answer_ean128(const OutputCall& c) {
    ean128_.reset();
    bool answered = false;
    emission::Ean128Logic logic(place_, c.row, c.parte, c.peso, [&answered] {
      answered = true;
      return false;
    });
    if (auto st = logic.check_row(); !st) return st;
    // A form that refused to open has said why; one left without "Emissione EAN128" needs
    // no word.
    if (!logic.open()) return platform::fail(std::string());
    emission::Ean128Form form(logic, place_.parent);
    ui::run_modal(form);
    if (!answered) return platform::fail(std::string());
    ean128_ = static_cast<const emission::SectioningChoices&>(logic);
    return {};
  }
  emission::ProcessingPlace place_;
  // What check() prepared for the call in hand, made by produce().
  std::optional<emission::PreparedCard> card_;
  std::optional<emission::SectioningChoices> ean128_;
};

}  // namespace

std::unique_ptr<OutputRunner> program_outputs(const std::filesystem::path& dir, const QString& chip_writer,
                                              report::PrintRunner* printer) {
  emission::ProcessingPlace place;
  place.dir = dir;
  place.chip_writer = chip_writer;
  place.printer = printer;
  return std::make_unique<ProgramOutputs>(std::move(place));
}

}  // namespace processing
