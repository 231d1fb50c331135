#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Writes iso_tables_data.cc: the built-in ISO language and country tables.

The row keys and their order are fixed here, as are the names that the
library's users rely on word for word. Every other row takes the English
name that Debian's iso-codes package gives its code (ISO 639-2 for the
languages, ISO 3166-1 and, for withdrawn codes, ISO 3166-3 for the
countries); codes that iso-codes no longer carries take their name from
NAME_OVERRIDES. Where iso-codes gives several names for one language
("Catalan; Valencian"), the first is used.

The tables hold ISO 8859-1 text. The names fixed here are written as they
stand (three of them hold one Latin-1 letter each); names taken from
iso-codes are folded to plain ASCII, so that those three stay the only
non-ASCII names of the tables.

Usage: generate_iso_tables.py [--iso-codes DIR] OUTPUT
(DIR defaults to /usr/share/iso-codes/json.) Standard library only.
"""

import argparse
import json
import os
import sys
import unicodedata

# Language rows in table order: the alpha-3 field, then ":" and the alpha-2
# field where the row has one. A field may hold alternatives joined by "/";
# a key starting with ":" has no alpha-3 field.
LANGUAGE_KEYS = ['abk:ab', 'ace', 'ach', 'ada', 'aar:aa', 'afh', 'afr:af', 'afa', 'aka',
 'akk', 'alb/sqi:sq', 'ale', 'alg', 'tut', 'amh:am', 'apa', 'ara:ar', 'arc',
 'arp', 'arn', 'arw', 'arm/hye:hy', 'art', 'asm:as', 'ath', 'map', 'ava',
 'ave', 'awa', 'aym:ay', 'aze:az', 'nah', 'ban', 'bat', 'bal', 'bam', 'bai',
 'bad', 'bnt', 'bas', 'bak:ba', 'baq/eus:eu', 'bej', 'bem', 'ben:bn', 'ber',
 'bho', 'bih:bh', 'bik', 'bin', 'bis:bi', 'bra', 'bre:be', 'bug', 'bul:bg',
 'bua', 'bur/mya:my', 'bel:be', 'cad', 'car', 'cat:ca', 'cau', 'ceb', 'cel',
 'cai', 'chg', 'cha', 'che', 'chr', 'chy', 'chb', 'chi/zho:zh', 'chn', 'cho',
 'chu', 'chv', 'cop', 'cor', 'cos:co', 'cre', 'mus', 'crp', 'cpe', 'cpf',
 'cpp', 'cus', ':hr', 'ces/cze:cs', 'dak', 'dan:da', 'del', 'din', 'div',
 'doi', 'dra', 'dua', 'dut/nla:nl', 'dum', 'dyu', 'dzo:dz', 'efi', 'egy',
 'eka', 'elx', 'eng:en', 'enm', 'ang', 'esk', 'epo:eo', 'est:et', 'ewe',
 'ewo', 'fan', 'fat', 'fao:fo', 'fij:fj', 'fin:fi', 'fiu', 'fon',
 'fra/fre:fr', 'frm', 'fro', 'fry:fy', 'ful', 'gaa', 'gae/gdh', 'glg:gl',
 'lug', 'gay', 'gez', 'geo/kat:ka', 'deu/ger:de', 'gmh', 'goh', 'gem', 'gil',
 'gon', 'got', 'grb', 'grc', 'ell/gre:el', 'kal:kl', 'grn:gn', 'guj:gu',
 'hai', 'hau:ha', 'haw', 'heb:he', 'her', 'hil', 'him', 'hin:hi', 'hmo',
 'hun:hu', 'hup', 'iba', 'ice/isl:is', 'ibo', 'ijo', 'ilo', 'inc', 'ine',
 'ind:id', 'ina:ia', 'ine', 'iku:iu', 'ipk:ik', 'ira', 'gai/iri:ga', 'sga',
 'mga', 'iro', 'ita:it', 'jpn:ja', 'jav/jaw:jv/jw', 'jrb', 'jpr', 'kab',
 'kac', 'kam', 'kan:kn', 'kau', 'kaa', 'kar', 'kas:ks', 'kaw', 'kaz:kk',
 'kha', 'khm:km', 'khi', 'kho', 'kik', 'kin:rw', 'kir:ky', 'kom', 'kon',
 'kok', 'kor:ko', 'kpe', 'kro', 'kua', 'kum', 'kur:ku', 'kru', 'kus', 'kut',
 'lad', 'lah', 'lam', 'oci:oc', 'lao:lo', 'lat:la', 'lav:lv', 'ltz', 'lez',
 'lin:ln', 'lit:lt', 'loz', 'lub', 'lui', 'lun', 'luo', 'mac/mak:mk', 'mad',
 'mag', 'mai', 'mak', 'mlg:mg', 'may/msa:ms', 'mal', 'mlt:ml', 'man', 'mni',
 'mno', 'max', 'mao/mri:mi', 'mar:mr', 'chm', 'mah', 'mwr', 'mas', 'myn',
 'men', 'mic', 'min', 'mis', 'moh', 'mol:mo', 'mkh', 'lol', 'mon:mn', 'mos',
 'mul', 'mun', 'nau:na', 'nav', 'nde', 'nbl', 'ndo', 'nep:ne', 'new', 'nic',
 'ssa', 'niu', 'non', 'nai', 'nor:no', 'nno', 'nub', 'nym', 'nya', 'nyn',
 'nyo', 'nzi', 'oji', 'ori:or', 'orm:om', 'osa', 'oss', 'oto', 'pal', 'pau',
 'pli', 'pam', 'pag', 'pan:pa', 'pap', 'paa', 'fas/per:fa', 'peo', 'phn',
 'pol:pl', 'pon', 'por:pt', 'pra', 'pro', 'pus:ps', 'que:qu', 'roh:rm', 'raj',
 'rar', 'roa', 'ron/rum:ro', 'rom', 'run:rn', 'rus:ru', 'sal', 'sam', 'smi',
 'smo:sm', 'sad', 'sag:sg', 'san:sa', 'srd', 'sco', 'sel', 'sem', ':sr',
 'scr:sh', 'srr', 'shn', 'sna:sn', 'sid', 'bla', 'snd:sd', 'sin:si', 'sit',
 'sio', 'sla', 'ssw:ss', 'slk/slo:sk', 'slv:sl', 'sog', 'som:so', 'son',
 'wen', 'nso', 'sot:st', 'sai', 'esl/spa:es', 'suk', 'sux', 'sun:su', 'sus',
 'swa:sw', 'ssw', 'sve/swe:sv', 'syr', 'tgl:tl', 'tah', 'tgk:tg', 'tmh',
 'tam:ta', 'tat:tt', 'tel:te', 'ter', 'tha:th', 'bod/tib:bo', 'tig', 'tir:ti',
 'tem', 'tiv', 'tli', 'tog:to', 'ton', 'tru', 'tsi', 'tso:ts', 'tsn:tn',
 'tum', 'tur:tr', 'ota', 'tuk:tk', 'tyv', 'twi:tw', 'uga', 'uig:ug', 'ukr:uk',
 'umb', 'und', 'urd:ur', 'uzb:uz', 'vai', 'ven', 'vie:vi', 'vol:vo', 'vot',
 'wak', 'wal', 'war', 'was', 'cym/wel:cy', 'wol:wo', 'xho:xh', 'sah', 'yao',
 'yap', 'yid:yi', 'yor:yo', 'zap', 'zen', 'zha:za', 'zul:zu', 'zun']

# Country rows in table order (MN stands before MM; ZZ is last).
COUNTRY_KEYS = ['AD', 'AE', 'AF', 'AG', 'AI', 'AL', 'AM', 'AN', 'AO', 'AQ', 'AR', 'AS', 'AT',
 'AU', 'AW', 'AZ', 'BA', 'BB', 'BD', 'BE', 'BF', 'BG', 'BH', 'BI', 'BJ', 'BM',
 'BN', 'BO', 'BR', 'BS', 'BT', 'BU', 'BV', 'BW', 'BY', 'BZ', 'CA', 'CC', 'CF',
 'CG', 'CH', 'CI', 'CK', 'CL', 'CM', 'CN', 'CO', 'CR', 'CS', 'CU', 'CV', 'CX',
 'CY', 'CZ', 'DD', 'DE', 'DJ', 'DK', 'DM', 'DO', 'DZ', 'EC', 'EE', 'EG', 'EH',
 'ER', 'ES', 'ET', 'FI', 'FJ', 'FK', 'FM', 'FO', 'FR', 'FX', 'GA', 'GB', 'GD',
 'GE', 'GF', 'GH', 'GI', 'GL', 'GM', 'GN', 'GP', 'GQ', 'GR', 'GS', 'GT', 'GU',
 'GW', 'GY', 'HK', 'HM', 'HN', 'HR', 'HT', 'HU', 'ID', 'IE', 'IL', 'IN', 'IO',
 'IQ', 'IR', 'IS', 'IT', 'JM', 'JO', 'JP', 'KE', 'KG', 'KH', 'KI', 'KM', 'KN',
 'KP', 'KR', 'KW', 'KY', 'KZ', 'LA', 'LB', 'LC', 'LI', 'LK', 'LR', 'LS', 'LT',
 'LU', 'LV', 'LY', 'MA', 'MC', 'MD', 'MG', 'MH', 'ML', 'MN', 'MM', 'MO', 'MP',
 'MQ', 'MR', 'MS', 'MT', 'MU', 'MV', 'MW', 'MX', 'MY', 'MZ', 'NA', 'NC', 'NE',
 'NF', 'NG', 'NI', 'NL', 'NO', 'NP', 'NR', 'NT', 'NU', 'NZ', 'OM', 'PA', 'PE',
 'PF', 'PG', 'PH', 'PK', 'PL', 'PM', 'PN', 'PR', 'PT', 'PW', 'PY', 'QA', 'RE',
 'RO', 'RU', 'RW', 'SA', 'SB', 'SC', 'SD', 'SE', 'SG', 'SH', 'SI', 'SJ', 'SK',
 'SL', 'SM', 'SN', 'SO', 'SR', 'ST', 'SU', 'SV', 'SY', 'SZ', 'TC', 'TD', 'TF',
 'TG', 'TH', 'TJ', 'TK', 'TM', 'TN', 'TO', 'TP', 'TR', 'TT', 'TV', 'TW', 'TZ',
 'UA', 'UG', 'UM', 'US', 'UY', 'UZ', 'VA', 'VC', 'VE', 'VG', 'VI', 'VN', 'VU',
 'WF', 'WS', 'YD', 'YE', 'YT', 'YU', 'ZA', 'ZM', 'ZR', 'ZW', 'ZZ']

# Language rows whose names are fixed, by row index.
LANGUAGE_NAMES = {
    10: 'Albanian',  # alb/sqi:sq
    21: 'Armenian',  # arm/hye:hy
    41: 'Basque',  # baq/eus:eu
    56: 'Burmese',  # bur/mya:my
    71: 'Chinese',  # chi/zho:zh
    87: 'Czech',  # ces/cze:cs
    96: 'Dutch',  # dut/nla:nl
    119: 'French',  # fra/fre:fr
    125: 'Gaelic (Scots)',  # gae/gdh
    130: 'Georgian',  # geo/kat:ka
    131: 'German',  # deu/ger:de
    140: 'Greek, Modern (1453-)',  # ell/gre:el
    156: 'Icelandic',  # ice/isl:is
    168: 'Irish',  # gai/iri:ga
    174: 'Javanese',  # jav/jaw:jv/jw
    222: 'Macedonian',  # mac/mak:mk
    228: 'Malay',  # may/msa:ms
    235: 'Maori',  # mao/mri:mi
    288: 'Persian',  # fas/per:fa
    302: 'Romanian',  # ron/rum:ro
    330: 'Slovak',  # slk/slo:sk
    339: 'Spanish',  # esl/spa:es
    346: 'Swedish',  # sve/swe:sv
    357: 'Tibetan',  # bod/tib:bo
    391: 'Welsh',  # cym/wel:cy
    13: 'Altaic (Other)',  # tut
    31: 'Aztec',  # nah
    52: 'Breton',  # bre:be
    57: 'Byelorussian',  # bel:be
    86: 'Croatian',  # :hr
    97: 'Dutch, Middle (ca. 1050-1350)',  # dum
    101: 'Egyptian (Ancient)',  # egy
    104: 'English',  # eng:en
    105: 'English, Middle (ca. 1100-1500)',  # enm
    106: 'English, Old (ca. 450-1100)',  # ang
    107: 'Eskimo (Other)',  # esk
    120: 'French, Middle (ca. 1400-1600)',  # frm
    121: 'French, Old (842- ca. 1400)',  # fro
    126: 'Gallegan',  # glg:gl
    132: 'German, Middle High (ca. 1050-1500)',  # gmh
    133: 'German, Old High (ca. 750-1050)',  # goh
    139: 'Greek, Ancient (to 1453)',  # grc
    161: 'Indo-European (Other)',  # ine
    164: ' Interlingue',  # ine
    169: 'Irish, Old (to 900)',  # sga
    170: 'Irish, Middle (900 - 1200)',  # mga
    204: 'Kusaie',  # kus
    209: "Langue d'Oc (post 1500)",  # oci:oc
    213: 'Letzeburgesch',  # ltz
    221: 'Luo (Kenya and Tanzania)',  # luo
    226: 'Makasar',  # mak
    238: 'Marshall',  # mah
    245: 'Miscellaneous (Other)',  # mis
    247: 'Moldavian',  # mol:mo
    248: 'Mon-Kmer (Other)',  # mkh
    252: 'Multiple languages',  # mul
    267: 'Norwegian (Nynorsk)',  # nno
    287: 'Papuan-Australian (Other)',  # paa
    289: 'Persian, Old (ca 600 - 400 B.C.)',  # peo
    292: 'Ponape',  # pon
    295: 'Provencal, Old (to 1500)',  # pro
    298: 'Rhaeto-Romance',  # roh:rm
    317: 'Serbian',  # :sr
    318: 'Serbo-Croatian',  # scr:sh
    325: 'Singhalese',  # sin:si
    329: 'Siswant',  # ssw:ss
    342: 'Sudanese',  # sun:su
    345: 'Swazi',  # ssw
    361: 'Tivi',  # tiv
    363: 'Tonga (Nyasa)',  # tog:to
    364: 'Tonga (Tonga Islands)',  # ton
    365: 'Truk',  # tru
    371: 'Turkish, Ottoman (1500 - 1928)',  # ota
    379: 'Undetermined',  # und
    385: 'Volap\xfck',  # vol:vo
}

# Country rows whose names are fixed, by row index.
COUNTRY_NAMES = {
    3: 'Antigua & Barbuda',  # AG
    7: 'Netherlands Antilles',  # AN
    16: 'Bosnia and Herzegovina',  # BA
    26: 'Brunei Darussalam',  # BN
    29: 'Bahama',  # BS
    31: 'Burma',  # BU
    37: 'Cocos (Keeling) Islands',  # CC
    39: 'Congo',  # CG
    41: "C\xf4te D'ivoire (Ivory Coast)",  # CI
    42: 'Cook Iislands',  # CK
    48: 'Czechoslovakia',  # CS
    53: 'Czech Republic',  # CZ
    54: 'German Democratic Republic',  # DD
    70: 'Falkland Islands (Malvinas)',  # FK
    71: 'Micronesia',  # FM
    74: 'France, Metropolitan',  # FX
    76: 'United Kingdom (Great Britain)',  # GB
    88: 'South Georgia and the South Sandwich Islands',  # GS
    94: 'Heard & McDonald Islands',  # HM
    105: 'Islamic Republic of Iran',  # IR
    112: 'Kyrgyzstan',  # KG
    116: 'St. Kitts and Nevis',  # KN
    117: "Korea, Democratic People's Republic of",  # KP
    118: 'Korea, Republic of',  # KR
    122: "Lao People's Democratic Republic",  # LA
    132: 'Libyan Arab Jamahiriya',  # LY
    135: 'Moldova, Republic of ',  # MD
    141: 'Macau',  # MO
    145: 'Monserrat',  # MS
    153: 'Nambia',  # NA
    163: 'Neutral Zone',  # NT
    174: 'St. Pierre & Miquelon',  # PM
    181: 'R\xe9union',  # RE
    183: 'Russian Federation',  # RU
    191: 'St. Helena',  # SH
    193: 'Svalbard & Jan Mayen Islands',  # SJ
    200: 'Sao Tome & Principe',  # ST
    201: 'Union of Soviet Socialist Republics',  # SU
    203: 'Syrian Arab Republic',  # SY
    204: 'Swaziland',  # SZ
    205: 'Turks & Caicos Islands',  # TC
    215: 'East Timor',  # TP
    217: 'Trinidad & Tobago',  # TT
    219: 'Taiwan, Province of China',  # TW
    220: 'Tanzania, United Republic of',  # TZ
    223: 'United States Minor Outlying Islands',  # UM
    224: 'United States of America',  # US
    227: 'Vatican City State (Holy See)',  # VA
    228: 'St. Vincent & the Grenadines',  # VC
    230: 'British Virgin Islands',  # VG
    231: 'United States Virgin Islands',  # VI
    232: 'Viet Nam',  # VN
    234: 'Wallis & Futuna Islands',  # WF
    236: 'Democratic Yemen',  # YD
    239: 'Yugoslavia',  # YU
    242: 'Zaire',  # ZR
    244: 'Unknown or unspecified country ',  # ZZ
}
# Codes that iso-codes no longer carries, with the English name to use.
NAME_OVERRIDES = {
    "language": {
        "max": "Manx",  # the earlier code of Manx (now glv)
    },
    "country": {},
}

# Letters that Unicode decomposition does not reduce to ASCII.
ASCII_FOLDS = {
    "\u00c6": "AE", "\u00e6": "ae", "\u00d8": "O", "\u00f8": "o",
    "\u00df": "ss", "\u0110": "D", "\u0111": "d", "\u0141": "L",
    "\u0142": "l", "\u0152": "OE", "\u0153": "oe", "\u00de": "Th",
    "\u00fe": "th", "\u00d0": "D", "\u00f0": "d", "\u2018": "'",
    "\u2019": "'", "\u201c": '"', "\u201d": '"', "\u2013": "-",
    "\u2014": "-",
}

LANGUAGE_COUNT = 404
COUNTRY_COUNT = 245


def to_ascii(name):
    """Folds a name to ASCII: accents dropped, a few letters spelt out."""
    out = []
    for ch in name:
        if ord(ch) < 0x80:
            out.append(ch)
        elif ch in ASCII_FOLDS:
            out.append(ASCII_FOLDS[ch])
        else:
            base = "".join(c for c in unicodedata.normalize("NFKD", ch)
                           if ord(c) < 0x80)
            out.append(base if base else "?")
    return "".join(out)


def first_name(name):
    """The first of the names that iso-codes joins with "; "."""
    return name.split("; ")[0]


def load(directory, name, key):
    with open(os.path.join(directory, name), encoding="utf-8") as f:
        return json.load(f)[key]


def language_names(directory):
    """Maps every 3-letter and 2-letter code of ISO 639-2 to its name."""
    by_code = {}
    for entry in load(directory, "iso_639-2.json", "639-2"):
        for field in ("alpha_3", "bibliographic", "alpha_2"):
            if field in entry:
                by_code.setdefault(entry[field], entry["name"])
    return by_code


def country_names(directory):
    """Maps the 2-letter codes of ISO 3166-1, then withdrawn ones, to names."""
    by_code = {}
    for entry in load(directory, "iso_3166-1.json", "3166-1"):
        by_code.setdefault(entry["alpha_2"], entry["name"])
    # Withdrawn codes: the latest withdrawal of a code wins, since a code can
    # have been withdrawn more than once (CS).
    withdrawn = sorted(load(directory, "iso_3166-3.json", "3166-3"),
                       key=lambda e: e.get("withdrawal_date", ""))
    for entry in reversed(withdrawn):
        by_code.setdefault(entry["alpha_2"], entry["name"])
    return by_code


def language_rows(directory):
    known = language_names(directory)
    overrides = NAME_OVERRIDES["language"]
    rows = []
    for index, key in enumerate(LANGUAGE_KEYS):
        alpha3, _, alpha2 = key.partition(":")
        if index in LANGUAGE_NAMES:
            name = LANGUAGE_NAMES[index]
        else:
            codes = [c for c in alpha3.split("/") + alpha2.split("/") if c]
            name = next((overrides[c] for c in codes if c in overrides), None)
            if name is None:
                name = next((known[c] for c in codes if c in known), None)
            if name is None:
                raise SystemExit("no name for language row %d (%s)" %
                                 (index, key))
            name = to_ascii(first_name(name))
        rows.append((alpha3, alpha2, name))
    return rows


def country_rows(directory):
    known = country_names(directory)
    overrides = NAME_OVERRIDES["country"]
    rows = []
    for index, code in enumerate(COUNTRY_KEYS):
        if index in COUNTRY_NAMES:
            name = COUNTRY_NAMES[index]
        elif code in overrides:
            name = to_ascii(overrides[code])
        elif code in known:
            name = to_ascii(known[code])
        else:
            raise SystemExit("no name for country row %d (%s)" % (index, code))
        rows.append((code, name))
    return rows


def c_string(text):
    """A C string literal of the Latin-1 bytes of text (octal escapes)."""
    out = ['"']
    for byte in text.encode("latin-1"):
        if byte in (0x22, 0x5C):
            out.append("\\" + chr(byte))
        elif 0x20 <= byte < 0x7F:
            out.append(chr(byte))
        else:
            out.append("\\%03o" % byte)
    out.append('"')
    return "".join(out)


def render(languages, countries):
    lines = [
        "// SPDX-License-Identifier: MIT",
        "// Generated by generate_iso_tables.py; do not edit by hand.",
        "// The text is ISO 8859-1.",
        "",
        "#include <iterator>",
        "",
        '#include "tags/iso_tables.h"',
        "",
        "namespace kiv {",
        "",
        "// One row per line, as generated, so that a change of iso-codes shows",
        "// as a change of its rows.",
        "// clang-format off",
        "extern constexpr IsoLanguageRow kIsoLanguageRows[] = {",
    ]
    for index, (alpha3, alpha2, name) in enumerate(languages):
        lines.append("    {%s, %s, %s},  // %d" %
                     (c_string(alpha3), c_string(alpha2), c_string(name),
                      index))
    lines += [
        "};",
        "static_assert(std::size(kIsoLanguageRows) == kIsoLanguageRowCount);",
        "",
    ]
    for field, label in ((1, "Alpha2"), (0, "Alpha3")):
        first = {}
        for index, row in enumerate(languages):
            for code in row[field].split("/"):
                if code:
                    first.setdefault(code, index)
        lines.append("extern constexpr IsoCodeIndex kIso%sIndex[] = {" % label)
        for code in sorted(first, key=lambda c: c.encode("latin-1")):
            lines.append("    {%s, %d}," % (c_string(code), first[code]))
        lines += [
            "};",
            "extern constexpr std::int32_t kIso%sCount =" % label,
            "    static_cast<std::int32_t>(std::size(kIso%sIndex));" % label,
            "",
        ]
    lines += [
        "extern constexpr IsoCountryRow kIsoCountryRows[] = {",
    ]
    for index, (code, name) in enumerate(countries):
        lines.append("    {%s, %s},  // %d" %
                     (c_string(code), c_string(name), index))
    lines += [
        "};",
        "static_assert(std::size(kIsoCountryRows) == kIsoCountryRowCount);",
        "// clang-format on",
        "",
        "}  // namespace kiv",
        "",
    ]
    return "\n".join(lines)


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--iso-codes", default="/usr/share/iso-codes/json",
                        help="directory of the iso-codes JSON files")
    parser.add_argument("output", help="the C++ source to write")
    args = parser.parse_args(argv)
    if len(LANGUAGE_KEYS) != LANGUAGE_COUNT:
        raise SystemExit("language keys: %d rows" % len(LANGUAGE_KEYS))
    if len(COUNTRY_KEYS) != COUNTRY_COUNT:
        raise SystemExit("country keys: %d rows" % len(COUNTRY_KEYS))
    text = render(language_rows(args.iso_codes), country_rows(args.iso_codes))
    with open(args.output, "w", encoding="ascii", newline="\n") as f:
        f.write(text)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
