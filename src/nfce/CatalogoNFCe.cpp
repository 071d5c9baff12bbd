/*
 * Holds the layout of the NFC-e as data: which fields exist and what values they take, how groups
 * nest and in what order, and which variant of a tax group a code selects. Three constant tables
 * are written in a compact notation that lerMembro and lerMembros parse. The Catalogo constructor
 * turns them into lookups by field id, by group tag and by parent tag plus element name. The order
 * of its steps matters, since variants attach to groups already stored and the element index needs
 * both fields and groups. Callers share the one instance that instancia builds on first use.
 */
#include "nfce/CatalogoNFCe.h"

#include <stdexcept>

namespace lumivo::nfce {

namespace {

// Value forms of the official schema types.
Campo texto(int min, int max) {
    // These helpers set only the form and its limits; id, name, scope and position are filled in
    // by the Catalogo constructor.
    Campo c;
    c.forma = Forma::Texto;
    c.tamMin = min;
    c.tamMax = max;
    return c;
}
Campo digitos(int min, int max) {
    Campo c;
    c.forma = Forma::Digitos;
    c.tamMin = min;
    c.tamMax = max;
    return c;
}
// Fixed length: digitos(14) sets both the lower and the upper limit to 14.
Campo digitos(int n) { return digitos(n, n); }
// The argument is a number of digits, not a greatest value: 9 for nNF allows numbers up to
// 999999999. The minimum length stays at Campo's default.
Campo inteiro(int max) {
    Campo c;
    c.forma = Forma::Inteiro;
    c.tamMax = max;
    return c;
}
// Takes the limit of integer digits, then the fewest and the most decimal places: (13, 2, 2) fixes
// two places, while (11, 0, 4) takes from none to four. semZero is set for the optional amounts
// built from V1302Opc, such as vFrete and vDesc of an item.
Campo decimal(int inteiros, int decMin, int decMax, bool semZero = false) {
    Campo c;
    c.forma = Forma::Decimal;
    c.inteiros = inteiros;
    c.decMin = decMin;
    c.decMax = decMax;
    c.semZero = semZero;
    return c;
}
Campo dataHora() {
    Campo c;
    c.forma = Forma::DataHora;
    return c;
}
// These constants must stay above kCampos, which copies them: objects in one source file are
// initialised from top to bottom, and a row placed earlier would copy a form not yet filled.
const Campo V1302 = decimal(13, 2, 2);              // TDec_1302
const Campo V1302Opc = decimal(13, 2, 2, true);     // TDec_1302Opc
const Campo P0302a04 = decimal(3, 2, 4);            // TDec_0302a04 and its Opc and Max100 kin
const Campo Q1104v = decimal(11, 0, 4);             // TDec_1104v
const Campo Q1204v = decimal(12, 0, 4);             // TDec_1204v
const Campo U1110v = decimal(11, 0, 10);            // TDec_1110v

// The defaults let a row stop after its form, which makes it a note field that is not generated. A
// generated field has to spell out its scope as well, as B03 does, because the values are given by
// position.
struct Linha {
    const char* id;
    const char* nome;
    Campo forma;
    Escopo escopo = Escopo::Nota;
    bool gerado = false;
};

// Every field the program sends, and the ones the converter composes (cNF, cDV).
const Linha kCampos[] = {
    {"A02", "versao", texto(4, 4)},
    {"B02", "cUF", digitos(2)},
    {"B03", "cNF", digitos(8), Escopo::Nota, true},
    {"B04", "natOp", texto(1, 60)},
    {"B06", "mod", digitos(2)},
    {"B07", "serie", inteiro(3)},
    {"B08", "nNF", inteiro(9)},
    {"B09", "dhEmi", dataHora()},
    {"B10", "dhSaiEnt", dataHora()},
    {"B11", "tpNF", digitos(1)},
    {"B11a", "idDest", digitos(1)},
    {"B12", "cMunFG", digitos(7)},
    {"B21", "tpImp", digitos(1)},
    {"B22", "tpEmis", digitos(1)},
    {"B23", "cDV", digitos(1), Escopo::Nota, true},
    {"B24", "tpAmb", digitos(1)},
    {"B25", "finNFe", digitos(1)},
    {"B25a", "indFinal", digitos(1)},
    {"B25b", "indPres", digitos(1)},
    {"B25c", "indIntermed", digitos(1)},
    {"B26", "procEmi", digitos(1)},
    {"B27", "verProc", texto(1, 20)},
    {"B28", "dhCont", dataHora()},
    {"B29", "xJust", texto(15, 256)},

    {"C02", "CNPJ", digitos(14)},
    {"C02a", "CPF", digitos(11)},
    {"C03", "xNome", texto(2, 60)},
    {"C04", "xFant", texto(1, 60)},
    {"C06", "xLgr", texto(2, 60)},
    {"C07", "nro", texto(1, 60)},
    {"C08", "xCpl", texto(1, 60)},
    {"C09", "xBairro", texto(2, 60)},
    {"C10", "cMun", digitos(7)},
    {"C11", "xMun", texto(2, 60)},
    {"C12", "UF", texto(2, 2)},
    {"C13", "CEP", digitos(8)},
    {"C14", "cPais", digitos(4)},
    {"C15", "xPais", texto(2, 60)},
    {"C16", "fone", digitos(6, 14)},
    {"C17", "IE", texto(2, 14)},
    {"C21", "CRT", digitos(1)},

    {"GA02", "CNPJ", digitos(14)},
    {"GA03", "CPF", digitos(11)},

    {"E02", "CNPJ", digitos(14)},
    {"E03", "CPF", digitos(11)},
    {"E04", "xNome", texto(2, 60)},
    {"E06", "xLgr", texto(2, 60)},
    {"E07", "nro", texto(1, 60)},
    {"E08", "xCpl", texto(1, 60)},
    {"E09", "xBairro", texto(2, 60)},
    {"E10", "cMun", digitos(7)},
    {"E11", "xMun", texto(2, 60)},
    {"E12", "UF", texto(2, 2)},
    {"E13", "CEP", digitos(8)},
    {"E14", "cPais", digitos(1, 4)},
    {"E15", "xPais", texto(2, 60)},
    {"E16", "fone", digitos(6, 14)},
    {"E16a", "indIEDest", digitos(1)},

    {"H02", "nItem", inteiro(3), Escopo::Item},
    {"I02", "cProd", texto(1, 60), Escopo::Item},
    {"I03", "cEAN", texto(1, 14), Escopo::Item},
    {"I04", "xProd", texto(1, 120), Escopo::Item},
    {"I05", "NCM", digitos(2, 8), Escopo::Item},
    {"I05c", "CEST", digitos(7), Escopo::Item},
    {"I05f", "cBenef", texto(8, 10), Escopo::Item},
    {"I08", "CFOP", digitos(4), Escopo::Item},
    {"I09", "uCom", texto(1, 6), Escopo::Item},
    {"I10", "qCom", Q1104v, Escopo::Item},
    {"I10a", "vUnCom", U1110v, Escopo::Item},
    {"I11", "vProd", V1302, Escopo::Item},
    {"I12", "cEANTrib", texto(1, 14), Escopo::Item},
    {"I13", "uTrib", texto(1, 6), Escopo::Item},
    {"I14", "qTrib", Q1104v, Escopo::Item},
    {"I14a", "vUnTrib", U1110v, Escopo::Item},
    {"I15", "vFrete", V1302Opc, Escopo::Item},
    {"I16", "vSeg", V1302Opc, Escopo::Item},
    {"I17", "vDesc", V1302Opc, Escopo::Item},
    {"I17a", "vOutro", V1302Opc, Escopo::Item},
    {"I17b", "indTot", digitos(1), Escopo::Item},

    {"LA02", "cProdANP", digitos(9), Escopo::Item},
    {"LA03", "descANP", texto(2, 95), Escopo::Item},
    {"LA03a", "pGLP", P0302a04, Escopo::Item},
    {"LA03b", "pGNn", P0302a04, Escopo::Item},
    {"LA03c", "pGNi", P0302a04, Escopo::Item},
    {"LA03d", "vPart", V1302, Escopo::Item},
    {"LA06", "UFCons", texto(2, 2), Escopo::Item},

    {"M02", "vTotTrib", V1302, Escopo::Item},

    {"N11", "orig", digitos(1), Escopo::Item},
    {"N12", "CST", digitos(2), Escopo::Item},
    {"N12a", "CSOSN", digitos(3), Escopo::Item},
    {"N13", "modBC", digitos(1), Escopo::Item},
    {"N14", "pRedBC", P0302a04, Escopo::Item},
    {"N15", "vBC", V1302, Escopo::Item},
    {"N16", "pICMS", P0302a04, Escopo::Item},
    {"N17", "vICMS", V1302, Escopo::Item},
    {"N17a", "vBCFCP", V1302, Escopo::Item},
    {"N17b", "pFCP", P0302a04, Escopo::Item},
    {"N17c", "vFCP", V1302, Escopo::Item},
    {"N26", "vBCSTRet", V1302, Escopo::Item},
    {"N26a", "pST", P0302a04, Escopo::Item},
    {"N26b", "vICMSSubstituto", V1302, Escopo::Item},
    {"N27", "vICMSSTRet", V1302, Escopo::Item},
    {"N27a", "vBCFCPSTRet", V1302, Escopo::Item},
    {"N27b", "pFCPSTRet", P0302a04, Escopo::Item},
    {"N27d", "vFCPSTRet", V1302, Escopo::Item},
    {"N29", "pCredSN", P0302a04, Escopo::Item},
    {"N30", "vCredICMSSN", V1302, Escopo::Item},
    {"N43a", "qBCMonoRet", Q1104v, Escopo::Item},
    {"N44", "adRemICMSRet", P0302a04, Escopo::Item},
    {"N45", "vICMSMonoRet", V1302, Escopo::Item},

    {"Q06", "CST", digitos(2), Escopo::Item},
    {"Q07", "vBC", V1302, Escopo::Item},
    {"Q08", "pPIS", P0302a04, Escopo::Item},
    {"Q09", "vPIS", V1302, Escopo::Item},
    {"Q10", "qBCProd", Q1204v, Escopo::Item},
    {"Q11", "vAliqProd", Q1104v, Escopo::Item},
    {"S06", "CST", digitos(2), Escopo::Item},
    {"S07", "vBC", V1302, Escopo::Item},
    {"S08", "pCOFINS", P0302a04, Escopo::Item},
    {"S09", "qBCProd", Q1204v, Escopo::Item},
    {"S10", "vAliqProd", Q1104v, Escopo::Item},
    {"S11", "vCOFINS", V1302, Escopo::Item},

    {"W03", "vBC", V1302},
    {"W04", "vICMS", V1302},
    {"W04a", "vICMSDeson", V1302},
    {"W04c", "vFCPUFDest", V1302},
    {"W04e", "vICMSUFDest", V1302},
    {"W04g", "vICMSUFRemet", V1302},
    {"W04h", "vFCP", V1302},
    {"W05", "vBCST", V1302},
    {"W06", "vST", V1302},
    {"W06a", "vFCPST", V1302},
    {"W06b", "vFCPSTRet", V1302},
    {"W07", "vProd", V1302},
    {"W08", "vFrete", V1302},
    {"W09", "vSeg", V1302},
    {"W10", "vDesc", V1302},
    {"W11", "vII", V1302},
    {"W12", "vIPI", V1302},
    {"W12a", "vIPIDevol", V1302},
    {"W13", "vPIS", V1302},
    {"W14", "vCOFINS", V1302},
    {"W15", "vOutro", V1302},
    {"W16", "vNF", V1302},
    {"W16a", "vTotTrib", V1302},

    {"X02", "modFrete", digitos(1)},

    {"YA01b", "indPag", digitos(1), Escopo::Pagamento},
    {"YA02", "tPag", digitos(2), Escopo::Pagamento},
    {"YA02a", "xPag", texto(2, 60), Escopo::Pagamento},
    {"YA03", "vPag", V1302, Escopo::Pagamento},
    {"YA04a", "tpIntegra", digitos(1), Escopo::Pagamento},
    {"YA05", "CNPJ", digitos(14), Escopo::Pagamento},
    {"YA06", "tBand", digitos(2), Escopo::Pagamento},
    {"YA07", "cAut", texto(1, 128), Escopo::Pagamento},
    {"YA09", "vTroco", V1302},

    {"Z02", "infAdFisco", texto(1, 2000)},
    {"Z03", "infCpl", texto(1, 5000)},
};

// Groups in schema order. Members: "ID" a required field, "?ID" optional, "@ID" an attribute,
// "#tag" a required child group, "?#tag" optional, "*#tag" written per item or payment,
// "A|B" exactly one of the fields, "?[ ... ]" an optional run that is all there or absent.
struct LinhaGrupo {
    // Key of the group in the catalogue. It has to be unique, since a second row with the same tag
    // would replace the first.
    const char* tag;
    const char* id;
    // Tokens are separated by spaces, so "?[" and "]" must each stand alone, while the other marks
    // are joined to their id or tag.
    const char* membros;
};

// The order of the tokens in a row is the order of the elements and does not follow the ids: in
// PISQtde, Q09 comes after Q10 and Q11. Sorting them would change the layout. The order of the
// rows themselves has no effect, as groups are stored by tag.
const LinhaGrupo kGrupos[] = {
    {"infNFe", "A01", "@A02 #ide #emit ?#dest ?#autXML *#det #total #transp #pag ?#infAdic"},
    {"ide", "B01",
     "B02 B03 B04 B06 B07 B08 B09 ?B10 B11 B11a B12 B21 B22 B23 B24 B25 B25a B25b ?B25c B26 B27 ?[ B28 B29 ]"},
    {"emit", "C01", "C02|C02a C03 ?C04 #enderEmit C17 C21"},
    {"enderEmit", "C05", "C06 C07 ?C08 C09 C10 C11 C12 C13 ?C14 ?C15 ?C16"},
    {"dest", "E01", "E02|E03 ?E04 ?#enderDest E16a"},
    {"enderDest", "E05", "E06 E07 ?E08 E09 E10 E11 E12 ?E13 ?E14 ?E15 ?E16"},
    {"autXML", "GA01", "GA02|GA03"},
    {"det", "H01", "@H02 #prod #imposto"},
    {"prod", "I01",
     "I02 I03 I04 I05 ?I05c ?I05f I08 I09 I10 I10a I11 I12 I13 I14 I14a ?I15 ?I16 ?I17 ?I17a I17b ?#comb"},
    {"comb", "LA01", "LA02 LA03 ?LA03a ?LA03b ?LA03c ?LA03d LA06"},
    {"imposto", "M01", "?M02 #ICMS ?#PIS ?#COFINS"},
    {"ICMS", "N01", ""},
    {"ICMS00", "N02", "N11 N12 N13 N15 N16 N17 ?[ N17b N17c ]"},
    {"ICMS20", "N04", "N11 N12 N13 N14 N15 N16 N17 ?[ N17a N17b N17c ]"},
    {"ICMS40", "N06", "N11 N12"},
    {"ICMS60", "N08", "N11 N12 ?[ N26 N26a ?N26b N27 ] ?[ N27a N27b N27d ]"},
    {"ICMS61", "", "N11 N12 ?N43a N44 N45"},
    {"ICMS90", "N10", "N11 N12"},
    {"ICMSSN102", "N10d", "?N11 N12a"},
    {"ICMSSN500", "N10g", "N11 N12a ?[ N26 N26a ?N26b N27 ] ?[ N27a N27b N27d ]"},
    {"ICMSSN900", "N10h", "?N11 N12a"},
    {"PIS", "Q01", ""},
    {"PISAliq", "Q02", "Q06 Q07 Q08 Q09"},
    {"PISQtde", "Q03", "Q06 Q10 Q11 Q09"},
    {"PISNT", "Q04", "Q06"},
    {"PISOutr", "Q05", "Q06 ?Q07 ?Q08 ?Q10 ?Q11 Q09"},
    {"COFINS", "S01", ""},
    {"COFINSAliq", "S02", "S06 S07 S08 S11"},
    {"COFINSQtde", "S03", "S06 S09 S10 S11"},
    {"COFINSNT", "S04", "S06"},
    {"COFINSOutr", "S05", "S06 ?S07 ?S08 ?S09 ?S10 S11"},
    {"total", "W01", "#ICMSTot"},
    {"ICMSTot", "W02",
     "W03 W04 W04a ?W04c ?W04e ?W04g W04h W05 W06 W06a W06b W07 W08 W09 W10 W11 W12 W12a W13 W14 W15 W16 ?W16a"},
    {"transp", "X01", "X02"},
    {"pag", "YA01", "*#detPag ?YA09"},
    {"detPag", "YA01a", "?YA01b YA02 ?YA02a YA03 ?#card"},
    {"card", "YA04", "YA04a ?YA05 ?YA06 ?YA07"},
    {"infAdic", "Z01", "?Z02 ?Z03"},
};

// Shared by the PIS and COFINS rows of kVariantes, so a code added here reaches both taxes.
const char* const kCstOutras = "49 50 51 52 53 54 55 56 60 61 62 63 64 65 66 67 70 71 72 73 74 75 98 99";

// Reads as: in `grupo`, when the field `seletor` holds one of the space-separated `valores`, the
// content is that of the group `variante`. An N12 of 41 thus leads to ICMS40.
struct LinhaVariante {
    const char* grupo;
    const char* seletor;
    const char* valores;
    const char* variante;
};

// ICMS has two selectors, N12 for the CST and N12a for the CSOSN. No code appears twice under the
// same selector, so at most one row fits and their order does not matter. A code absent from the
// rows, such as an N12 of 10, has no variant. Each `variante` needs its own row in kGrupos.
const LinhaVariante kVariantes[] = {
    {"ICMS", "N12", "00", "ICMS00"},
    {"ICMS", "N12", "20", "ICMS20"},
    {"ICMS", "N12", "40 41 50", "ICMS40"},
    {"ICMS", "N12", "60", "ICMS60"},
    {"ICMS", "N12", "61", "ICMS61"},
    {"ICMS", "N12", "90", "ICMS90"},
    {"ICMS", "N12a", "102 103 300 400", "ICMSSN102"},
    {"ICMS", "N12a", "500", "ICMSSN500"},
    {"ICMS", "N12a", "900", "ICMSSN900"},
    {"PIS", "Q06", "01 02", "PISAliq"},
    {"PIS", "Q06", "03", "PISQtde"},
    {"PIS", "Q06", "04 05 06 07 08 09", "PISNT"},
    {"PIS", "Q06", kCstOutras, "PISOutr"},
    {"COFINS", "S06", "01 02", "COFINSAliq"},
    {"COFINS", "S06", "03", "COFINSQtde"},
    {"COFINS", "S06", "04 05 06 07 08 09", "COFINSNT"},
    {"COFINS", "S06", kCstOutras, "COFINSOutr"},
};

// Strips the marks from the left, the optional sign first because it can precede another: "?#dest"
// becomes an optional group with the single id "dest". A token without a type mark or a bar keeps
// Membro's default type.
Membro lerMembro(const QString& token) {
    Membro m;
    QString t = token;
    if (t.startsWith(u'?')) {
        m.opcional = true;
        t.remove(0, 1);
    }
    if (t.startsWith(u'@')) {
        m.tipo = Membro::Tipo::Atributo;
        t.remove(0, 1);
    } else if (t.startsWith(u'*')) {
        m.tipo = Membro::Tipo::Repetido;
        // Two characters go, the asterisk and the # after it, so "*#det" leaves "det".
        t.remove(0, 2);
    } else if (t.startsWith(u'#')) {
        m.tipo = Membro::Tipo::Grupo;
        t.remove(0, 1);
    } else if (t.contains(u'|')) {
        m.tipo = Membro::Tipo::Escolha;
    }
    // Only a choice has bars: "C02|C02a" gives two ids, and any other token a list of one.
    m.ids = t.split(u'|');
    return m;
}

// Turns a row's notation into members in the same order. "B27 ?[ B28 B29 ]" gives two members: the
// field B27 and an optional sequence whose children are B28 and B29.
std::vector<Membro> lerMembros(const QString& texto) {
    std::vector<Membro> membros;
    const QStringList tokens = texto.split(u' ', Qt::SkipEmptyParts);
    for (qsizetype i = 0; i < tokens.size(); ++i) {
        if (tokens[i] == u"?[") {
            Membro seq;
            seq.tipo = Membro::Tipo::Sequencia;
            seq.opcional = true;
            // Shares the index with the outer loop, so the children are not read again as members
            // of the group. It stops on the closing bracket, which the outer increment then skips,
            // or at the end of the text. Runs do not nest: an inner "?[" would be taken for an
            // ordinary token.
            for (++i; i < tokens.size() && tokens[i] != u"]"; ++i)
                seq.filhos.push_back(lerMembro(tokens[i]));
            membros.push_back(std::move(seq));
        } else {
            membros.push_back(lerMembro(tokens[i]));
        }
    }
    return membros;
}

} // namespace

// Fills the lookups in dependent steps: fields, groups, the variants of those groups, then the
// element index. Any inconsistency between field ids in kGrupos and kCampos surfaces here as an
// exception rather than later during a conversion.
Catalogo::Catalogo() {
    for (const Linha& l : kCampos) {
        Campo c = l.forma;
        c.id = QString::fromLatin1(l.id);
        c.nome = QString::fromLatin1(l.nome);
        c.escopo = l.escopo;
        c.gerado = l.gerado;
        // Taken before the id is appended, so it equals the field's place in m_ordem: versao gets
        // 0, cUF 1 and cNF 2.
        c.indice = static_cast<int>(m_ordem.size());
        m_ordem << c.id;
        m_campos.insert(c.id, c);
    }
    for (const LinhaGrupo& l : kGrupos) {
        Grupo g;
        g.tag = QString::fromLatin1(l.tag);
        g.id = QString::fromLatin1(l.id);
        g.membros = lerMembros(QString::fromLatin1(l.membros));
        m_grupos.insert(g.tag, g);
    }
    for (const LinhaVariante& l : kVariantes) {
        Variante v{QString::fromLatin1(l.seletor), QString::fromLatin1(l.valores).split(u' '),
                   QString::fromLatin1(l.variante)};
        // Must run after the groups are inserted, because an insert would replace the group and
        // lose its variants. The [] operator creates a group when the tag is unknown, so a
        // misspelt `grupo` raises no error here.
        m_grupos[QString::fromLatin1(l.grupo)].variantes.push_back(v);
    }
    // Element to field, for naming what the schema refuses.
    const auto registra = [this](const QString& tag, const Membro& m, auto& self) -> void {
        // A run has no element of its own in the XML, so its fields are registered under the tag
        // of the group around it. The lambda receives itself as `self` because it cannot call
        // itself by name.
        if (m.tipo == Membro::Tipo::Sequencia) {
            for (const Membro& f : m.filhos)
                self(tag, f, self);
            return;
        }
        // Child groups are not fields; their contents are registered under their own tag when the
        // outer loop reaches them.
        if (m.tipo == Membro::Tipo::Grupo || m.tipo == Membro::Tipo::Repetido)
            return;
        // Both alternatives of a choice are registered, so emit/CNPJ leads to C02 and emit/CPF to
        // C02a.
        for (const QString& id : m.ids) {
            const auto it = m_campos.constFind(id);
            // A field id used in kGrupos without a row in kCampos is a mistake in the tables, not
            // in a sale, hence a logic_error.
            if (it == m_campos.constEnd())
                throw std::logic_error("catálogo NFC-e: campo sem definição " + id.toStdString());
            // The parent tag is needed because names repeat across groups: vBC is N15 under
            // ICMS00, Q07 under PISAliq and W03 under ICMSTot.
            m_porElemento.insert(tag + u'/' + it->nome, id);
        }
    };
    for (const Grupo& g : std::as_const(m_grupos))
        for (const Membro& m : g.membros)
            registra(g.tag, m, registra);
}

// The local static is built once, on the first call, even when several threads arrive together.
// That call must not come from the initialisation of a global in another source file, where the
// tables above may not be filled yet. If the constructor throws, the next call tries again.
const Catalogo& Catalogo::instancia() {
    static const Catalogo c;
    return c;
}

// Returns a pointer into the catalogue's own map, not a copy for the caller to free; null when the
// id is unknown.
const Campo* Catalogo::campo(const QString& id) const {
    const auto it = m_campos.constFind(id);
    return it == m_campos.constEnd() ? nullptr : &*it;
}

// Looks up by tag, not by id: "det" finds the group, "H01" gives null.
const Grupo* Catalogo::grupo(const QString& tag) const {
    const auto it = m_grupos.constFind(tag);
    return it == m_grupos.constEnd() ? nullptr : &*it;
}

// The parent is the innermost group, so for a tax it is the variant's tag, such as ICMS00 or
// PISAliq. A pair that is not registered gives an empty string.
QString Catalogo::idDoElemento(const QString& tagPai, const QString& nome) const {
    return m_porElemento.value(tagPai + u'/' + nome);
}

} // namespace lumivo::nfce
