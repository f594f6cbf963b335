#pragma once
// A lot-loading or period-print run against the simulated service: a temporary data
// folder with no table open (the lot-loading start mode opens none), the run's context of
// a laboratory login, scripted message boxes and forms.

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <memory>

#include "common/run_context.h"
#include "docvarn-sim/simulator.h"
#include "docvarn-sim/state.h"
#include "platform/ui/modal.h"
#include "platform/ui/prompt.h"
#include "../../support/simulated_run.h"

namespace lots_testing {

inline const QString kPhrase = QStringLiteral("k7m2p9q4r8s3");

class RunFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(testsupport::start_simulated_run(tmp_, sim_));
    ctx_.dir = tmp_.path().toStdString();
    ctx_.login.tipo_utente = 6;
    ctx_.login.chi_pro = QStringLiteral("PG");
    ctx_.login.chi_codi = QStringLiteral("20001");
    ctx_.login.chi_nome = QStringLiteral("LABORATORIO DEMO");
    ctx_.login.scelta = QStringLiteral("4");
    ctx_.service.wsdl_url = sim_->wsdl_url();
    ctx_.pass_phrase = kPhrase;
    prompts_ = std::make_unique<ui::ScriptedPrompter>();
    modals_ = std::make_unique<ui::ScriptedModals>();
  }
  void TearDown() override {
    modals_.reset();
    prompts_.reset();
    testsupport::end_simulated_run(*sim_);
  }

  docvarn::State& sim() { return sim_->state(); }
  int calls(const QString& op) const {
    int n = 0;
    for (const auto& c : sim_->calls()) n += c.operation == op;
    return n;
  }
  // A document of the service with a lot of `res_peso` kg held by `holder` (kind 2 a
  // laboratory, 3 an intermediary), its animal of breed text `razza`.
  void add_lot_document(int number, double res_peso, const QString& holder, int kind,
                        const QString& razza, const QString& doc_tipo = QStringLiteral("1")) {
    docvarn::Document d = *sim().find_document(QStringLiteral("1"), 54);
    d.doc_nume = number;
    d.doc_tipo = doc_tipo;
    d.sog_razz = razza;
    d.doc_peso = 312;
    d.lab_intp = d.lab_intc = d.int_prov = d.int_codi = QString();
    (kind == 3 ? d.int_prov : d.lab_intp) = holder.left(2);
    (kind == 3 ? d.int_codi : d.lab_intc) = holder.mid(2);
    sim().documents.push_back(d);
    docvarn::Lot l;
    l.lotto_n = QString::number(number) + QStringLiteral("VARN");
    l.doc_tipo = doc_tipo;
    l.doc_nume = number;
    l.holder_kind = kind;
    l.holder = holder;
    l.peso = l.res_peso = res_peso;
    l.ing_data = QDate(2026, 3, 10);
    sim().lots.push_back(l);
  }

  QTemporaryDir tmp_;
  std::unique_ptr<docvarn::Simulator> sim_;
  common::RunContext ctx_;
  std::unique_ptr<ui::ScriptedPrompter> prompts_;
  std::unique_ptr<ui::ScriptedModals> modals_;
};

}  // namespace lots_testing
