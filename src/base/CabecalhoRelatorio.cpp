/*
 * Builds the report header's texts from the company record, choosing each mask by the length and
 * the digits of the stored value.
 */
#include "base/CabecalhoRelatorio.h"

#include "base/FolhaRelatorio.h"
#include "base/Variaveis_Globais.h"

namespace lumivo::Funcoes_Genericas {

namespace {
// False for an empty text, which the loop alone would let through.
bool soDigitos(const QString& t) {
    for (QChar c : t)
        if (!c.isDigit())
            return false;
    return !t.isEmpty();
}
} // namespace

QString FormataTelefone(const QString& telefone) {
    // Length alone is not enough: "11 3333-444" also has eleven characters, but takes the
    // ten-place mask.
    return FormataMascara(telefone, telefone.size() == 11 && soDigitos(telefone) ? QStringLiteral("(##) #####-####")
                                                                                  : QStringLiteral("(##) ####-####"));
}

QString FormataIE(const QString& ie) {
    const QString t = ie.trimmed();
    // Trimmed before counting, so blanks around nine digits do not cost them the mask.
    return t.size() == 9 && soDigitos(t) ? FormataMascara(t, QStringLiteral("00\\.000\\.000-0")) : t;
}

CabecalhoRelatorio MontaCabecalhoRelatorio(const EstadoGlobal& g, const QString& nome, const QDateTime& agora) {
    CabecalhoRelatorio c;
    c.Lbl_RazaoSocial = nome;
    // An empty part still gets its separator: without a complement the line ends in a space.
    c.Lbl_Endereco = QStringList{g.EmitenteEndereco, g.EmitenteNumero, g.EmitenteComplemento}.join(u' ');
    c.Lbl_Endereco1 = QStringList{g.EmitenteBairro, g.EmitenteCidade, g.EmitenteUF, g.EmitenteCEP}.join(u' ');
    c.Lbl_Telefone = QStringLiteral("Telefone: ") + FormataTelefone(g.EmitenteFone);
    c.Lbl_CNPJ = FormataMascara(g.EmitenteCNPJ, QStringLiteral("00\\.000\\.000/0000-00"));
    c.Lbl_IE = FormataIE(g.EmitenteIE);
    c.Lbl_Data = agora.date().toString(QStringLiteral("dd/MM/yyyy"));
    c.Lbl_Hora = agora.time().toString(QStringLiteral("HH:mm:ss"));
    return c;
}

} // namespace lumivo::Funcoes_Genericas
