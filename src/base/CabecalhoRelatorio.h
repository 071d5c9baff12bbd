#pragma once
// The company header the non-fiscal reports print above their title (the establishment copy of a
// receipt, the printed pre-sale order): name, address, phone, CNPJ, IE, date and time, with the
// masks they are printed through.

#include <QDateTime>
#include <QString>

namespace lumivo {

struct EstadoGlobal;

struct CabecalhoRelatorio {
    QString Lbl_RazaoSocial, Lbl_Endereco, Lbl_Endereco1, Lbl_Telefone, Lbl_CNPJ, Lbl_IE, Lbl_Data, Lbl_Hora;
};

namespace Funcoes_Genericas {

// A phone of digits through the mask of its length: eleven digits (a mobile) "(##) #####-####",
// any other count "(##) ####-####". Punctuated text prints as it is.
QString FormataTelefone(const QString& telefone);
// A state registration of nine digits as "00.000.000-0"; any other registration (other states
// have other lengths, "ISENTO") prints as stored, trimmed.
QString FormataIE(const QString& ie);

// The header from the company record; `nome` is the name the report puts on top.
CabecalhoRelatorio MontaCabecalhoRelatorio(const EstadoGlobal& g, const QString& nome, const QDateTime& agora);

} // namespace Funcoes_Genericas
} // namespace lumivo
