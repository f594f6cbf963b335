#include "processing/outputs.h"

#include "emission/processing_outputs.h"
#include "platform/ui/modal.h"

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

namespace {

// The outputs of emission/processing_outputs.h behind the check/produce pair: produce()
// builds again what check() built, from the same call, and then makes it.
class ProgramOutputs : public OutputRunner {
 public:
  ProgramOutputs(emission::ProcessingPlace place, emission::ProcessingForm form)
      : place_(std::move(place)), form_(form) {}

  platform::Status check(const OutputCall& c) override {
    switch (c.kind) {
      case OutputKind::Pdf417: return status(emission::pdf_check(place_, c.row, c.parte, c.peso, c.code));
      case OutputKind::Chip: return status(emission::chip_check(place_, c.row, c.peso, c.code));
      case OutputKind::ChipLab: return status(card(c));
      case OutputKind::Csv: return status(emission::csv_check(place_, c.row, c.parte, c.peso, csv_method()));
      case OutputKind::Ean128: return emission::Ean128Logic(place_, c.row, c.parte, c.peso, {}).check_row();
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
      case OutputKind::Chip: {
        auto prepared = emission::chip_check(place_, c.row, c.peso, c.code);
        if (!prepared) return prepared.error();
        return emission::card_production(place_, *prepared);
      }
      case OutputKind::ChipLab: {
        auto prepared = card(c);
        if (!prepared) return prepared.error();
        return emission::card_production(place_, *prepared);
      }
      case OutputKind::Csv: {
        auto csv = emission::csv_check(place_, c.row, c.parte, c.peso, csv_method());
        if (!csv) return csv.error();
        return emission::csv_production(*csv);
      }
      case OutputKind::Ean128: {
        // The mark is already held: the form prints without asking it again.
        emission::Ean128Logic logic(place_, c.row, c.parte, c.peso, {});
        if (!logic.open()) return platform::fail("Sesso soggetto non valido");
        emission::Ean128Form form(logic, place_.parent);
        ui::run_modal(form);
        if (logic.last() == emission::Ean128Logic::Outcome::Printed) return {};
        return platform::fail("Etichette EAN128 non stampate");
      }
    }
    return platform::fail("Uscita sconosciuta");
  }

 private:
  template <class T>
  static platform::Status status(const platform::Result<T>& r) {
    return r ? platform::Status() : platform::Status(r.error());
  }
  platform::Result<emission::PreparedCard> card(const OutputCall& c) {
    return emission::chiplab_check(place_, c.row, c.parte, c.peso, c.code, form_);
  }
  emission::CsvMethod csv_method() const {
    return form_ == emission::ProcessingForm::Search ? emission::CsvMethod::FileCsv : emission::CsvMethod::Csv;
  }
  emission::ProcessingPlace place_;
  emission::ProcessingForm form_;
};

}  // namespace

std::unique_ptr<OutputRunner> program_outputs(const std::filesystem::path& dir, const QString& chip_writer,
                                              report::PrintRunner* printer, bool search_form) {
  emission::ProcessingPlace place;
  place.dir = dir;
  place.chip_writer = chip_writer;
  place.printer = printer;
  return std::make_unique<ProgramOutputs>(
      std::move(place), search_form ? emission::ProcessingForm::Search : emission::ProcessingForm::SlaughterForm);
}

}  // namespace processing
