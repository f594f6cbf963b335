#include "processing/outputs.h"

#include "emission/docmca2.h"
#include "emission/processing_outputs.h"
#include "processing/ean128_form.h"
#include "platform/clock.h"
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

namespace {

QDate today() {
  const platform::LocalDateTime t = platform::now();
  return QDate(t.year, t.month, t.day);
}

class ProgramOutputs : public OutputRunner {
 public:
  explicit ProgramOutputs(emission::ProcessingOutputEnv env) : env_(std::move(env)) {}

  platform::Status check(const OutputCall& c) override {
    switch (c.kind) {
      case OutputKind::Pdf417: return emission::check_processing_pdf(env_, c.row, c.parte, c.peso, c.code);
      case OutputKind::Chip: {
        auto input = emission::processing_scale_card(c.row, c.peso, c.code);
        if (!input) return input.error();
        return card_ready(QStringLiteral("docmca2a"));
      }
      case OutputKind::ChipLab: {
        auto input = emission::processing_lab_card(env_, c.row, c.peso, c.code);
        if (!input) return input.error();
        return card_ready(QStringLiteral("docmca2b"));
      }
      case OutputKind::Csv: {
        auto record = emission::csv_record(c.row, c.peso);
        if (!record) return record.error();
        return {};
      }
      case OutputKind::Ean128: {
        // The form is answered before the mark: labels it cannot build are never marked.
        ean128_ = ask_ean128(c.row, c.parte, c.peso);
        if (!ean128_) return platform::Error{"Etichette EAN128 non emesse"};
        return {};
      }
    }
    return {};
  }

  platform::Status produce(const OutputCall& c) override {
    platform::Status done = make(c);
    // The outputs' own closing words, in the message dialog.
    if (done && c.kind == OutputKind::Pdf417) ui::message(QStringLiteral("Stampa PDF Completata "));
    if (done && (c.kind == OutputKind::Chip || c.kind == OutputKind::ChipLab))
      ui::message(QStringLiteral("Scrittura chip card Completata "));
    return done;
  }

 private:
  // The writer is there, the card's number typed and the card put in, before the mark.
  platform::Status card_ready(const QString& dialog) {
    if (auto st = emission::check_chip_writer(env_); !st) return st;
    const QString number = emission::card_number(dialog);
    ui::message(QStringLiteral("Inserire chip card N. ") + number);
    return {};
  }

  platform::Status make(const OutputCall& c) {
    switch (c.kind) {
      case OutputKind::Pdf417: return emission::processing_pdf(env_, c.row, c.parte, c.peso, c.code);
      case OutputKind::Chip: {
        auto input = emission::processing_scale_card(c.row, c.peso, c.code);
        if (!input) return input.error();
        return emission::write_card(env_, *input);
      }
      case OutputKind::ChipLab: {
        auto input = emission::processing_lab_card(env_, c.row, c.peso, c.code);
        if (!input) return input.error();
        return emission::write_card(env_, *input);
      }
      case OutputKind::Csv: return emission::write_csv(env_.dir, c.row, c.parte, c.peso, today());
      case OutputKind::Ean128: {
        if (!ean128_ || !env_.printer) return platform::Error{"Etichette EAN128 non preparate"};
        const Ean128Labels labels = *std::exchange(ean128_, std::nullopt);
        return ean128_print(env_.dir, *env_.printer, c.row, c.parte, labels);
      }
    }
    return {};
  }

  emission::ProcessingOutputEnv env_;
  std::optional<Ean128Labels> ean128_;  // what the form built for the call in hand
};

}  // namespace

std::unique_ptr<OutputRunner> program_outputs(const std::filesystem::path& dir, const QString& chip_writer,
                                              report::PrintRunner* printer, bool search_form) {
  emission::ProcessingOutputEnv env;
  env.dir = dir;
  env.chip_writer = chip_writer;
  env.printer = printer;
  env.form = search_form ? emission::ProcessingForm::Search : emission::ProcessingForm::SlaughterForm;
  return std::make_unique<ProgramOutputs>(std::move(env));
}

}  // namespace processing
