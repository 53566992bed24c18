#include "chat/db/tdbcard.h"

#include "chat/db/cardfields.h"
#include "chat/model/tcard.h"
#include "tdb/columns.h"

namespace lvrx {
namespace {

using sqlitedb::field;
using sqlitedb::Sql;

constexpr std::string_view kTable = "BizCard";

constexpr sqlitedb::Column<TCard> kColumns[] = {
    field<&TCard::quarid>("quarid"),         field<&TCard::name>("name"),
    field<&TCard::namePinyin>("namePinyin"), field<&TCard::avatar>("avatar"),
    field<&TCard::cardId>("cardId"),         field<&TCard::content>("content"),
    field<&TCard::editable>("editable"),     field<&TCard::ext>("ext"),
    field<&TCard::title>("title"),           field<&TCard::org>("org"),
    field<&TCard::isDefault>("isDefault"),   field<&TCard::isOrg>("isOrg"),
};

Sql whereId(int cardId) { return {"where cardId = ?", cardId}; }

Sql selectCards(const Sql& condition) { return "select * from BizCard" + condition; }

void takeDescription(const VCard& vcard, TCard& card) {
  takeCardFields(vcard, card);
  card.birth = vcard.birthday.m_value;
  card.remark = vcard.note.m_value;
}

std::vector<std::string> valuesOf(const std::vector<VCardProperty>& properties) {
  std::vector<std::string> values;
  for (const VCardProperty& property : properties) values.push_back(property.m_value);
  return values;
}

CardPtr cardFromRow(const sqlitedb::Row& row) {
  CardPtr card = sqlitedb::rowReader(kColumns)(row);
  if (VCard vcard; parseVCard(card->content, vcard)) {
    takeDescription(vcard, *card);
    card->signature = vcard.mailSignature.m_value;
    card->address = valuesOf(vcard.addresses);
    card->emails = valuesOf(vcard.emails);
    card->phones = valuesOf(vcard.phones);
  }
  return card;
}

sqlitedb::ColumnMap cardToColumns(TCard& card) {
  if (VCard vcard; parseVCard(card.content, vcard)) takeDescription(vcard, card);
  sqlitedb::ColumnMap columns = toColumns(kColumns, card);
  if (card.cardId == kNoCardId) columns.erase("cardId");
  return columns;
}

}  // namespace

bool CardTable::saveCardList(const CardList& cards) {
  return writeByAccount(cards, &TCard::quarid, [](TChatDb& db, TCard& card) {
    return db.insertOrReplace(kTable, cardToColumns(card)) > 0;
  });
}

bool CardTable::updateCardList(const CardList& cards) {
  return writeByAccount(cards, &TCard::quarid, [](TChatDb& db, TCard& card) {
    return db.update(kTable, cardToColumns(card), whereId(card.cardId)) > 0;
  });
}

bool CardTable::setDefaultCard(std::string_view myQuarid, int cardId) {
  TChatDb& db = chatDb(myQuarid);
  const auto lock = db.lock();
  return db.hasRows(selectCards(whereId(cardId))) &&
         db.execSql(
             {"update BizCard set isDefault = (cardId = ?) where isDefault = 1 or cardId = ?",
              cardId, cardId});
}

bool CardTable::deleteCardExtKey(std::string_view myQuarid, int cardId, const std::string& key) {
  return chatDb(myQuarid).removeExtKey(kTable, whereId(cardId), key);
}

bool CardTable::deleteCard(std::string_view myQuarid, int cardId) {
  return chatDb(myQuarid).execSql("delete from BizCard" + whereId(cardId));
}

bool CardTable::deleteAllCards(std::string_view myQuarid) {
  return chatDb(myQuarid).execSql("delete from BizCard");
}

bool CardTable::getCards(std::string_view myQuarid, CardList& out) {
  return chatDb(myQuarid).queryList(selectCards({"where quarid = ?", myQuarid}), cardFromRow, out);
}

bool CardTable::getCardById(std::string_view myQuarid, int cardId, CardPtr& out) {
  return chatDb(myQuarid).queryOne(selectCards(whereId(cardId)), cardFromRow, out);
}

bool CardTable::getDefaultCard(std::string_view myQuarid, CardPtr& out) {
  return queryDefaultCard(chatDb(myQuarid), out);
}

bool CardTable::queryDefaultCard(TChatDb& db, CardPtr& out) {
  return db.queryOne("select * from BizCard where isDefault='1'", cardFromRow, out);
}

bool CardTable::getOrgCard(std::string_view myQuarid, CardPtr& out) {
  const Sql condition("where quarid = ? and isOrg = 1 order by cardId desc", myQuarid);
  return chatDb(myQuarid).queryOne(selectCards(condition), cardFromRow, out);
}

bool CardTable::getMaxCardId(std::string_view myQuarid, int& out) {
  return chatDb(myQuarid).queryInto("select cardId from BizCard order by cardId desc limit 1", out);
}

}  // namespace lvrx
