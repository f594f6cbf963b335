/*
 * Gives each test its own set of empty registers, created from the store's field and tag
 * definitions so that look-ups by tag work as on real data. Derived fixtures call this SetUp
 * first, then add rows and reach the tables by name.
 */
#pragma once
// Real register files in a temporary folder, with the layouts and tags of the store.

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <map>
#include <optional>
#include <string>

#include "common/registers.h"
#include "platform/xbase/table.h"
#include "../support/qt_app.h"
#include "store/config.h"
#include "store/layouts.h"

class RegistersFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    ensure_qt_app();
    ASSERT_TRUE(dir_.isValid());
    for (const char* name : {"macel", "labse", "ris", "interm"}) {
      auto t = xbase::Table::create(path(), name, store::layout(name).fields);
      ASSERT_TRUE(t.ok()) << t.message();
      for (const store::TagDef& tag : store::layout(name).tags)
        ASSERT_TRUE(t->create_tag(tag.tag, tag.expression).ok()) << tag.tag;
      tables_.emplace(name, std::move(t.value()));
    }
  }

  std::filesystem::path path() const { return dir_.path().toStdString(); }
  QString dir() const { return dir_.path(); }
  // An unknown name throws instead of creating an empty table.
  xbase::Table& t(const std::string& name) { return tables_.at(name); }
  common::Registers registers() {
    // The pointers stay valid while the fixture lives.
    return {&t("macel"), &t("labse"), &t("ris"), &t("interm")};
  }

  void add(const std::string& table, const xbase::Assignments& values) {
    ASSERT_TRUE(t(table).append(values).ok());
  }
  // A butcher's shop: code, name, enrolment and withdrawal dates.
  void butcher(const std::string& prov, const std::string& codi, const std::string& ragi,
               xbase::Date isc = {}, xbase::Date dim = {}) {
    add("macel", {{"mac_prov", prov}, {"mac_codi", codi}, {"mac_ragi", ragi}, {"isc_d820", isc},
                  {"dim_d820", dim}});
  }

  // Declared before the tables, so it is destroyed after them: the files are let go before their
  // folder is removed.
  QTemporaryDir dir_;
  std::map<std::string, xbase::Table> tables_;
};
