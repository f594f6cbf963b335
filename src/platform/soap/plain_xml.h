#pragma once
// A fast pull reader for the plain XML that service answers are made of, used ahead of
// QXmlStreamReader on documents of megabytes. Internal to the soap folder.
//
// Contract
// - It reads a strict subset of XML 1.0 with namespaces: an optional XML declaration
//   (version 1.0, encoding UTF-8 or none), then one root element of elements, attributes
//   and text with the five predefined entities and character references; nothing but
//   blanks before and after the root. Names are ASCII.
// - Whatever lies outside that subset (DOCTYPE, comments, processing instructions,
//   CDATA, other entities, non-ASCII names, an undeclared prefix, characters XML does
//   not allow) and whatever is not well formed (unbalanced tags, a document cut short)
//   makes next() answer Unsupported, for good. The caller then reads the document again
//   with QXmlStreamReader, which gives the same answer on what this reader accepts and
//   the diagnostics on the rest. So this reader never accepts a document that
//   QXmlStreamReader refuses, and never needs error messages of its own.
// - Text is given as XML readers give it: entities replaced, "\r\n" and a lone "\r" read
//   as "\n" (a character reference "&#13;" stays "\r"); in attribute values blanks
//   (tab, line end) read as spaces. Namespace declarations are not attributes.
// - Views returned point into the document or into the reader; they are valid until the
//   next call of next(). The document must outlive the reader.

#include <QString>
#include <QStringView>
#include <vector>

class QXmlStreamReader;

namespace soap::detail {

// QXmlStreamReader::readElementText(IncludeChildElements) without its recursion, which a
// document nested a million levels deep turns into a stack overflow: the text of the
// current element and of every element inside it, up to and including its EndElement.
// On a reading error it stops there (the reader keeps the error).
QString element_text(QXmlStreamReader& r);

class PlainXml {
 public:
  enum class Token { StartElement, EndElement, Text, EndDocument, Unsupported };

  struct Attribute {
    QStringView local;
    QString namespace_uri;
    QString value;
  };

  explicit PlainXml(QStringView document);

  Token next();
  Token token() const { return token_; }

  // The current StartElement or EndElement.
  QStringView qualified_name() const { return qname_; }
  QStringView local_name() const { return local_; }
  const QString& namespace_uri() const { return uri_; }
  const std::vector<Attribute>& attributes() const { return attributes_; }
  // Depth of the current element (the root is 1); after its EndElement, one less.
  int depth() const { return static_cast<int>(open_.size()); }

  // The current Text. `decoded()` tells whether it differs from the document's
  // characters (an entity, a line end); when it does not, text() views the document.
  QStringView text() const { return text_; }
  bool decoded() const { return decoded_; }
  // Start and end offset in the document of the current Text.
  qsizetype text_begin() const { return text_begin_; }
  qsizetype text_end() const { return text_end_; }

  // Skips the rest of the current element (after its StartElement), children included;
  // false when the document turns out unsupported.
  bool skip_element();

 private:
  struct Binding {
    QStringView prefix;  // empty: the default namespace
    QString uri;
  };
  struct Open {
    QStringView qname, local;
    QString uri;
    size_t bindings;  // bindings_.size() before this element's declarations
  };

  Token fail() { return token_ = Token::Unsupported; }
  bool read_declaration();
  bool read_name(QStringView* name);
  bool read_reference(QString* out);
  bool read_attribute_value(QChar quote, QString* out);
  Token read_start_tag();
  Token read_end_tag();
  // The end of the innermost open element: its names become the current token's.
  Token close_element();
  Token read_text();
  bool resolve(QStringView qname, bool is_attribute, QStringView* local, QString* uri) const;
  void skip_blanks();

  const QChar* begin_;
  const QChar* p_;
  const QChar* end_;
  Token token_ = Token::StartElement;
  bool started_ = false;   // the root has been opened
  bool finished_ = false;  // the root has been closed
  bool pending_end_ = false;  // an empty-element tag still owes its EndElement

  QStringView qname_, local_;
  QString uri_;
  std::vector<Attribute> attributes_;
  QStringView text_;
  QString text_buffer_;
  bool decoded_ = false;
  qsizetype text_begin_ = 0, text_end_ = 0;

  std::vector<Binding> bindings_;
  std::vector<Open> open_;
};

}  // namespace soap::detail
