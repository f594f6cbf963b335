#pragma once
// What page 3 sees of the slaughter form, for tests that drive Page3Logic without the form:
// the run's context, the form's state, the search's lotti_r of the open document, and the
// animal's data when a test gives them.

#include <gtest/gtest.h>

#include <optional>

#include "documents/context.h"
#include "documents/extensions.h"
#include "documents/form_state.h"
#include "fixture.h"
#include "service/operations.h"

namespace processing::testing {

class Page3TestHost : public documents::Page3Host {
 public:
  documents::Context ctx;
  documents::FormState form;
  std::optional<xbase::Table> lotti_r_table;
  std::optional<xbase::Table> anima;  // anima_dati, positioned on its row
  int refreshes = 0;
  bool holder_locked = false;
  documents::Context& context() override { return ctx; }
  const documents::FormState& state() const override { return form; }
  documents::FormState& state() override { return form; }
  xbase::Table* docma_web() override { return nullptr; }
  void drop_docma_web() override {}
  const xbase::Table* anima_dati() const override { return anima ? &*anima : nullptr; }
  xbase::Table* lotti_r() override { return lotti_r_table ? &*lotti_r_table : nullptr; }
  void lock_holder(bool l) override { holder_locked = l; }
  void lock_slaughter_date(bool) override {}
  void lock_lot_name(bool) override {}
  void refresh() override { ++refreshes; }

  // The controller's run of the fixture `f`.
  void wire(ProcessingFixture& f) {
    ctx.dir = f.dir_;
    ctx.tables = f.work_.tables;
    ctx.service = f.work_.service;
    ctx.login = {"VR", "01001", "ROSSI MARIO", "VR", "00123", "MACELLO VALLE DEL PRETO S.R.L.",
                 "IT 0471 M", "S", "MAC.VALLE PRETO", "Via dei Mulini 12 - Preto"};
  }
  // A new document 815 whose lot of `kg` for PG20001 was just made.
  void lot_just_made(ProcessingFixture& f, double kg) {
    form.operazione = 1;
    form.doc_nume = "815";
    form.holder = documents::HolderKind::Laboratorio;
    form.int_prov = "PG";
    form.int_codi = "20001";
    ASSERT_TRUE(f.work_.tables.lotti
                    ->append({{"int_prov", std::string("PG")}, {"int_codi", std::string("20001")},
                              {"lotto_n", std::string("815VARN")}, {"doc_nume", std::string("       815")},
                              {"doc_tipo", std::string("1")}, {"res_peso", kg}})
                    .ok());
  }
  // Demo document 53 (its lot held by PG20001) opened with "Scheda" (2) or "Stampa" (3),
  // its lot and stored processings as the document search leaves them.
  void stored_53(ProcessingFixture& f, int mode) {
    form.operazione = mode;
    form.page3_enabled = true;
    form.doc_nume = "53";
    form.holder = documents::HolderKind::Laboratorio;
    form.int_prov = "PG";
    form.int_codi = "20001";
    auto lots = service::ritorna_lotti_documento(f.service_->shared(), "", "", "PG", "20001", "53");
    ASSERT_TRUE(lots.ok());
    lotti_r_table.emplace(std::move(lots->copy_to_memory("lotti_r").value()));
    auto work = service::ritorna_lavorazioni_documento(f.service_->shared(), "", "", "PG", "20001", "53VARN");
    ASSERT_TRUE(work.ok());
    ASSERT_TRUE(f.work_.tables.lavor->zap().ok());
    ASSERT_TRUE(f.work_.tables.lavor->append_from(*work).ok());
  }
};

}  // namespace processing::testing
