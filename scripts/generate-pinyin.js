#!/usr/bin/env node
// Writes src/common/pinyintables.inc from Unicode's Unihan database. The table is committed, so only
// this script needs the Debian packages unicode-data and bzip2.
'use strict';

const { execFileSync } = require('node:child_process');
const fs = require('node:fs');
const path = require('node:path');

const UNIHAN = '/usr/share/unicode';
const OUTPUT = path.join(__dirname, '..', 'src', 'common', 'pinyintables.inc');

const IDEOGRAPHS = { first: 0x4e00, last: 0x9fa5 };
const FIRST_LEVEL = { first: 1601, last: 5589 };
const SECOND_LEVEL = { first: 5601, last: 8794 };

// The most usual reading comes first.
const READING_FIELDS = ['kMandarin', 'kTGHZ2013', 'kXHC1983', 'kHanyuPinyin'];

const IDEOGRAPH_OVERRIDES = {
  // Spelled otherwise in the names that clients have stored.
  长: 'chang', 丌: 'qi', 喰: 'qi', 丆: 'myeon', 兞: 'haoke',
  // Without a Mandarin reading in Unihan.
  兙: 'shike', 兡: 'baike', 嗧: 'jialun', 桛: 'kasei', 烪: 'zhen',
  瓧: 'shiwa', 瓰: 'fenwa', 瓱: 'maowa', 瓼: 'li', 甅: 'liwa',
};
const SECOND_LEVEL_OVERRIDES = { 呒: 'm' };

// GB2312 sorts its first level by these syllables; "u" there stands for "ü" too.
const FIRST_LEVEL_SYLLABLES = `
  a ai an ang ao ba bai ban bang bao bei ben beng bi bian biao bie bin bing bo bu ca cai can cang
  cao ce ceng cha chai chan chang chao che chen cheng chi chong chou chu chuai chuan chuang chui
  chun chuo ci cong cou cu cuan cui cun cuo da dai dan dang dao de deng di dian diao die ding diu
  dong dou du duan dui dun duo e en er fa fan fang fei fen feng fo fou fu ga gai gan gang gao ge gei
  gen geng gong gou gu gua guai guan guang gui gun guo ha hai han hang hao he hei hen heng hong hou
  hu hua huai huan huang hui hun huo ji jia jian jiang jiao jie jin jing jiong jiu ju juan jue jun
  ka kai kan kang kao ke ken keng kong kou ku kua kuai kuan kuang kui kun kuo la lai lan lang lao le
  lei leng li lia lian liang liao lie lin ling liu long lou lu luan lue lun luo ma mai man mang mao
  me mei men meng mi mian miao mie min ming miu mo mou mu na nai nan nang nao ne nei nen neng ni
  nian niang niao nie nin ning niu nong nu nuan nue nuo o ou pa pai pan pang pao pei pen peng pi
  pian piao pie pin ping po pou pu qi qia qian qiang qiao qie qin qing qiong qiu qu quan que qun ran
  rang rao re ren reng ri rong rou ru ruan rui run ruo sa sai san sang sao se sen seng sha shai shan
  shang shao she shen sheng shi shou shu shua shuai shuan shuang shui shun shuo si song sou su suan
  sui sun suo ta tai tan tang tao te teng ti tian tiao tie ting tong tou tu tuan tui tun tuo wa wai
  wan wang wei wen weng wo wu xi xia xian xiang xiao xie xin xing xiong xiu xu xuan xue xun ya yan
  yang yao ye yi yin ying yo yong you yu yuan yue yun za zai zan zang zao ze zei zen zeng zha zhai
  zhan zhang zhao zhe zhen zheng zhi zhong zhou zhu zhua zhuai zhuan zhuang zhui zhun zhuo zi zong
  zou zu zuan zui zun zuo
`.trim().split(/\s+/);
const SECOND_LEVEL_SYLLABLES = new Set([
  ...FIRST_LEVEL_SYLLABLES, 'cen', 'dia', 'lv', 'm', 'n', 'nou', 'nv',
]);

const range = ({ first, last }) => Array.from({ length: last - first + 1 }, (_, i) => first + i);

// Character -> field -> value.
function readUnihan(...files) {
  const characters = new Map();
  const paths = files.map((file) => `${UNIHAN}/Unihan_${file}.txt.bz2`);
  const text = execFileSync('bzcat', paths, { encoding: 'utf8', maxBuffer: Infinity });
  for (const [, code, field, value] of text.matchAll(/^U\+(\w+)\t(\w+)\t(.*)$/gm)) {
    const character = String.fromCodePoint(parseInt(code, 16));
    characters.set(character, { ...characters.get(character), [field]: value });
  }
  return characters;
}

const unihan = readUnihan('Readings', 'OtherMappings');
const gb2312 = new Map([...unihan].map(([character, { kGB0 }]) => [Number(kGB0), character]));

// Without tones, "ü" as "v".
function readingsOf(character) {
  const text = READING_FIELDS.map((field) => unihan.get(character)[field] ?? '').join(' ');
  const plain = text.normalize('NFD').replaceAll('u\u0308', 'v').replace(/\p{M}/gu, '');
  return plain.match(/[a-z]+/g) ?? [];
}

function ideographSyllable(codePoint) {
  const character = String.fromCodePoint(codePoint);
  const syllable = IDEOGRAPH_OVERRIDES[character] ?? readingsOf(character)[0];
  if (!syllable) throw new Error(`no reading for ${character}`);
  return syllable;
}

// A character is not always filed under its most usual reading. So the codes are cut into one run
// for each syllable, in the way that agrees best with all their readings.
function firstLevelSyllables() {
  const codes = range(FIRST_LEVEL).filter((code) => gb2312.has(code));
  let best = []; // For each syllable: the best cut so far that ends in it.
  for (const code of codes) {
    const readings = readingsOf(gb2312.get(code)).map((reading) => reading.replace('v', 'u'));
    const start = code === FIRST_LEVEL.first ? { score: 0 } : undefined;
    best = FIRST_LEVEL_SYLLABLES.map((syllable, i) => {
      const [same, next] = [best[i], i === 0 ? start : best[i - 1]];
      const before = same && !(next?.score > same.score) ? same : next;
      const fit = 2 * readings.includes(syllable) + (readings[0] === syllable);
      return before && { score: before.score + fit, code, syllable, before };
    });
  }
  const syllables = new Map();
  for (let step = best.at(-1); step.before; step = step.before) {
    syllables.set(step.code, step.syllable);
  }
  let current; // The unused codes at the end of a row belong to the run before them.
  return range(FIRST_LEVEL).map((code) => (current = syllables.get(code) ?? current));
}

function secondLevelSyllable(code) {
  const character = gb2312.get(code);
  if (!character) return '';
  const readings = readingsOf(character).map((reading) => reading.replace('ve', 'ue'));
  const known = readings.find((reading) => SECOND_LEVEL_SYLLABLES.has(reading));
  return SECOND_LEVEL_OVERRIDES[character] ?? known ?? '';
}

function table(name, first, syllables) {
  const PER_LINE = 32;
  const lines = [];
  for (let i = 0; i < syllables.length; i += PER_LINE) {
    lines.push(syllables.slice(i, i + PER_LINE).map((syllable) => `"${syllable}",`).join(''));
  }
  return `constexpr int ${name}Start = ${first};
constexpr Syllable ${name}[] = {
${lines.join('\n')}
};
`;
}

const upper = (syllables) => syllables.map((syllable) => syllable.toUpperCase());

fs.writeFileSync(
  OUTPUT,
  `// Generated by scripts/generate-pinyin.js; do not edit.
// Derived, with modifications, from the Unihan database, © 2022 Unicode, Inc.
// See docs/licenses/unicode.txt.

// By code point.
${table('kIdeographPinyin', `0x${IDEOGRAPHS.first.toString(16)}`, range(IDEOGRAPHS).map(ideographSyllable))}
// By GB2312 row * 100 + cell.
${table('kGb2312FirstLevel', FIRST_LEVEL.first, upper(firstLevelSyllables()))}
${table('kGb2312SecondLevel', SECOND_LEVEL.first, upper(range(SECOND_LEVEL).map(secondLevelSyllable)))}`,
);
