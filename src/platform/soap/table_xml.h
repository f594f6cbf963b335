#pragma once
// Tables in XML, as the certification service exchanges them: one document holding one or
// more tables, each described by an inline schema, then the rows. The layout is the one a
// .NET DataSet writes with its schema (WriteXml with XmlWriteMode.WriteSchema):
//
//   <NewDataSet>
//     <xs:schema id="NewDataSet" xmlns="" xmlns:xs="http://www.w3.org/2001/XMLSchema"
//                xmlns:msdata="urn:schemas-microsoft-com:xml-msdata">
//       <xs:element name="NewDataSet" msdata:IsDataSet="true">
//         <xs:complexType><xs:choice minOccurs="0" maxOccurs="unbounded">
//           <xs:element name="risp"><xs:complexType><xs:sequence>
//             <xs:element name="messaggio" minOccurs="0">  <!-- C 60 -->
//               <xs:simpleType><xs:restriction base="xs:string">
//                 <xs:maxLength value="60"/></xs:restriction></xs:simpleType></xs:element>
//             <xs:element name="doc_peso" minOccurs="0">   <!-- N 6.2 -->
//               <xs:simpleType><xs:restriction base="xs:decimal">
//                 <xs:totalDigits value="6"/><xs:fractionDigits value="2"/>
//               </xs:restriction></xs:simpleType></xs:element>
//             <xs:element name="doc_data" type="xs:date" minOccurs="0"/>       <!-- D -->
//             <xs:element name="validi" type="xs:boolean" minOccurs="0"/>      <!-- L -->
//             <xs:element name="doc_note" type="xs:string" minOccurs="0"/>     <!-- M -->
//           </xs:sequence></xs:complexType></xs:element>
//         </xs:choice></xs:complexType></xs:element>
//     </xs:schema>
//     <risp><messaggio>OK</messaggio><doc_peso>312.50</doc_peso><doc_data>2026-12-21</doc_data></risp>
//   </NewDataSet>
//
// Field types: xs:string with maxLength n is C n; xs:string without it is M; xs:decimal
// with totalDigits w and fractionDigits d is N w.d (without facets N 18.4; xs:int, xs:long
// and xs:short are N 10, xs:double N 18.4); xs:date and xs:dateTime are D (the time is
// dropped); xs:boolean is L. An element that is absent or empty is the field's empty value
// (for N the blank number, which the writer leaves out: it is not 0).
// Text values are written trimmed of trailing blanks and read back padded by the table.
//
// Safety: the reader never resolves a DTD or an external entity (a document that declares
// one is refused), and a table's name is only ever used as the in-memory table's name.
// Table and field names must be XML names without a colon, on reading (the schema's
// names) and on writing: a document declaring another is refused with a message naming it.

#include <QString>

#include "platform/result.h"
#include "platform/xbase/table.h"

namespace soap {

// The first table of the document, as an in-memory table named as the document names
// it (lower case), with the fields and types of its schema and its rows in order.
// An answer that is not such a document is an Error with a message saying what is wrong.
platform::Result<xbase::Table> read_first_table(const QString& xml);

// Every table of the document, in document order (the service side reads what clients send).
platform::Result<std::vector<xbase::Table>> read_tables(const QString& xml);

// The whole table with its schema, every field, the rows not deleted in record order,
// named `name` (the table's own name when empty). UTF-8 is the encoding declared.
// A table or field name that is not an XML name without a colon (letters, digits, '_',
// '-', '.', not beginning with a digit, '-' or '.') is an Error naming it; nothing is
// written then.
platform::Result<QString> write_table(const xbase::Table& table, const QString& name = {});
// Several tables in one document (the service's answers may hold more than one).
platform::Result<QString> write_tables(const std::vector<const xbase::Table*>& tables);

}  // namespace soap
