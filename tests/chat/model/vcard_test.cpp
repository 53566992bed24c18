/*
 * Checks the vCard reader, its writer, the conversion from the JSON form and the saving to a file.
 * Input is parsed into a VCard and written again, and the result is compared with a fixed,
 * normalised text. Python's vobject serves as an independent second opinion: it produces folded
 * input for the reader and reads back what the writer made, so a mistake shared by reader and
 * writer still shows. Tests that use it need python3 with that module installed.
 */
#include "chat/model/vcard.h"

#include <gmock/gmock.h>

#include "common/files.h"
#include "common/json.h"
#include "support/command.h"
#include "support/tempdir.h"

namespace lvrx {
namespace {

// The writer's fixed frame: without any known property, just these three lines remain.
std::string framed(const std::string& lines) {
  return "BEGIN:VCARD\nVERSION:3.0\n" + lines + "END:VCARD\n";
}

// Runs `script` in Python with the vobject parser at hand.
std::string runVobject(const std::string& script, std::string_view input = {}) {
  // UTF-8 mode keeps the Chinese text intact whatever the locale of the machine is.
  const auto result = test::runCommand(
      {"/usr/bin/python3", "-X", "utf8", "-c", "import sys, vobject\n" + script}, input);
  EXPECT_EQ(result.status, 0) << result.errors;
  return result.output;
}

// One line per property that vobject finds in all the cards of `text`: name, parameters, value.
std::string readByVobject(std::string_view text) {
  return runVobject(R"(
for card in vobject.readComponents(sys.stdin.read()):
    for p in card.getChildren():
        value = p.value if isinstance(p.value, (str, list)) else str(p.value).strip()
        print(p.name, dict(p.params), repr(value))
)",
                    text);
}

TEST(VCardReader, NormalisesWhatItReads) {
  // `lines` is what must stand inside the frame, and `why` names the case in a failure. Rows with
  // a single property often end in "X:y", an unknown property that is dropped, because a text of
  // one line is not accepted as a card. Folding needs a carriage return, a line feed and a space;
  // the continuation loses just that one space, and belongs to a skipped line if it follows one.
  const struct {
    const char* why;
    const char* text;
    const char* lines;
  } kCases[] = {
      {"no known property", "a\nb", ""},
      {"fixed order", "NOTE:n\nTEL:1\nEMAIL:b\nN:x\nEMAIL:a",
       "N:x\nEMAIL:b\nEMAIL:a\nTEL:1\nNOTE:n\n"},
      {"the first single property", "N:a\r\nN:b\r\n c\r\n", "N:a\n"},
      {"malformed lines", "NOTE:\nNOTE\n:x\n;:x\n\r\n\nNOTE:a:b", "NOTE:a:b\n"},
      {"exact names", "tel:1\nitem1.TEL:2\n TEL:3\n", ""},
      {"nothing is decoded", "NOTE: a\\,b=3D \nX:y", "NOTE: a\\,b=3D \n"},
      {"folded lines", "NOTE:a\r\n b\r\n \r\n  c\r\n", "NOTE:ab c\n"},
      {"no folding after a bare line feed", "NOTE:a\n b\n", "NOTE:a\n"},
      {"no folding by a tab or an empty line", "NOTE:a\r\n\tb\r\nN:c\r\n\n d", "N:c\nNOTE:a\n"},
      {"a fold of a skipped line", "NOTE:a\r\nX-ANY:b\r\n c\r\n N:d\r\n", "NOTE:a\n"},
      {"the type goes last", "TEL;TYPE=CELL,FAX;PREF;X=1:1\nX:y", "TEL;PREF;X=1;TYPE=CELL,FAX:1\n"},
      {"the last type", "TEL;TYPE=A;TYPE=B:1\nX:y", "TEL;TYPE=B:1\n"},
      {"not types", "TEL;TYPE=A;type=cell;TYPE:1\nX:y", "TEL;type=cell;TYPE;TYPE=A:1\n"},
  };
  for (const auto& [why, text, lines] : kCases) {
    VCard card;
    EXPECT_TRUE(parseVCard(text, card)) << why;
    EXPECT_EQ(vcardToString(card), framed(lines)) << why;
  }
}

TEST(VCardReader, ChangesOnlyThePropertiesThatItFinds) {
  const VCard before{.name = {"old"}, .emails = {{"old"}}, .phones = {{"old"}}};
  VCard card = before;
  // One line, with or without its line feed, is refused and leaves the card untouched.
  for (const char* text : {"", "N:a", "N:a\n"}) EXPECT_FALSE(parseVCard(text, card)) << text;
  EXPECT_EQ(card, before);

  ASSERT_TRUE(parseVCard("BEGIN:VCARD\nTEL;TYPE=CELL;PREF:1", card));
  // The phone that was found replaces the whole old list instead of joining it, while name and
  // emails, which the text lacks, stay. The bare PREF is kept apart from the type.
  EXPECT_EQ(
      card,
      (VCard{.name = {"old"}, .emails = {{"old"}}, .phones = {{"1", "CELL", "TYPE", "", "PREF"}}}));
}

TEST(VCardReader, ReadsWhatAnotherWriterFolds) {
  const std::string text = runVobject(R"(
card = vobject.vCard()
card.add('fn').value = 'Ann'
card.add('note').value = '很长的备注 ' * 40
card.add('tel').value = '+86 1'
card.tel.type_param = 'CELL'
sys.stdout.write(card.serialize())
)");
  // Without a fold in the text the rest would prove nothing; 40 repeats of 16 bytes make the note
  // long enough for one.
  ASSERT_THAT(text, ::testing::HasSubstr("\r\n "));
  std::string note;
  for (int i = 0; i < 40; ++i) note += "很长的备注 ";

  VCard card;
  ASSERT_TRUE(parseVCard(text, card));
  EXPECT_EQ(
      card,
      (VCard{.formattedName = {"Ann"}, .phones = {{"+86 1", "CELL", "TYPE"}}, .note = {note}}));
}

// N may be a list, of which the first entry counts, while EMAIL, ADR and TEL keep all of theirs.
// The number 110 becomes text, and underscores in the JSON keys become hyphens in the property
// names.
TEST(VCardWriter, AnotherParserReadsEveryPropertyOfJavaScriptsForm) {
  VCard card;
  vcardFromJson(parseJsonOrNull(R"({
      "N": [{"m_value": "张三"}, {"m_value": "ignored"}], "FN": {"m_value": "San Zhang"},
      "PHOTO": {"m_value": "https://one.test/a.png", "m_para": "VALUE=uri"},
      "ORG": {"m_value": "One"}, "TITLE": {"m_value": "Chief"},
      "EMAIL": [{"m_value": "a@one.test", "subType": {"key": "TYPE", "value": "WORK"}},
                {"m_value": "b@one.test"}],
      "ADR": [{"m_value": ";;Main Street;;;;"}], "TEL": [{"m_value": 110}],
      "BDAY": {"m_value": "1990-01-02"}, "X_PLUMBOX_SPELL": {"m_value": "zhang san"},
      "X_PLUMBOX_CARD_TYPE": {"m_value": 1}, "NOTE": {"m_value": "a: b"}, "UID": {"m_value": "U1"},
      "X_MAIL_SIGNATURE": {"m_value": "Yours"}})"),
                card);
  // The order is the writer's, not that of the JSON keys. The odd look of ADR and the list for ORG
  // come from how vobject presents structured values.
  EXPECT_EQ(readByVobject(vcardToString(card)), R"(VERSION {} '3.0'
N {} '张三'
FN {} 'San Zhang'
PHOTO {'VALUE': ['uri']} 'https://one.test/a.png'
ORG {} ['One']
TITLE {} 'Chief'
EMAIL {'TYPE': ['WORK']} 'a@one.test'
EMAIL {} 'b@one.test'
ADR {} 'Main Street\n,'
TEL {} '110'
BDAY {} '1990-01-02'
X-PLUMBOX-SPELL {} 'zhang san'
X-PLUMBOX-CARD-TYPE {} '1'
NOTE {} 'a: b'
UID {} 'U1'
X-MAIL-SIGNATURE {} 'Yours'
)");
}

// Line breaks in a value are escaped, so the note stays one property, and CRLF, CR and LF all read
// back as a single line feed. In parameters the breaks and colons are dropped instead: "A\nUID:x"
// becomes AUIDx. Written raw, each break would begin a new property.
TEST(VCardWriter, APeersTextCannotAddProperties) {
  const VCard card{.phones = {{"1", "A\nUID:x", "TYPE", "", "X=b:\r\nORG:y"}},
                   .note = {"a\r\nEMAIL:b@evil.test\rTEL:2\nEND:VCARD"}};
  EXPECT_EQ(readByVobject(vcardToString(card)), R"(VERSION {} '3.0'
TEL {'X': ['bORGy'], 'TYPE': ['AUIDx']} '1'
NOTE {} 'a\nEMAIL:b@evil.test\nTEL:2\nEND:VCARD'
)");
}

TEST(VCardJson, MistypedPropertiesReadAsEmpty) {
  for (const char* text : {R"({"N":"bare","FN":[],"ORG":[7],"NOTE":{"m_value":{}},
                               "TEL":{"m_value":"1"},"EMAIL":[3,{"subType":"x"}]})",
                           "[]"}) {
    // Unlike the text reader, the JSON reader clears what it does not find, so this title must be
    // gone afterwards. List entries without a value vanish too.
    VCard card{.title = {"replaced although absent"}};
    vcardFromJson(parseJsonOrNull(text), card);
    EXPECT_EQ(vcardToString(card), framed("")) << text;
  }
}

TEST(VCardFile, HoldsTheNormalisedTextOrReportsFailure) {
  const test::TempDir dir;
  const char* text = "X-ANY:a\r\nN:张三\r\n";
  // The file already holds 500 other characters, more than the new text needs, so a write that did
  // not truncate would leave a tail.
  EXPECT_TRUE(saveVCardFile(dir.write("名片.vcf", std::string(500, 'x')), text));
  EXPECT_EQ(dir.read("名片.vcf"), framed("N:张三\n"));

  EXPECT_FALSE(saveVCardFile(dir.file("none.vcf"), "N:a"));
  // The text is judged before the file is opened, so a refused card leaves no empty file.
  EXPECT_FALSE(fileExists(dir.file("none.vcf")));
  // On Linux /dev/full opens normally but fails when data is written out, so checking the opening
  // alone would miss this failure.
  for (const std::string& path : {std::string(), dir.file("no/folder"), std::string("/dev/full")}) {
    EXPECT_FALSE(saveVCardFile(path, text)) << path;
  }
}

}  // namespace
}  // namespace lvrx
