#pragma once
// The NFC-e component's data-set converter: takes the note field by field as "name_ID=value"
// texts and writes the unsigned NF-e 4.00 XML of model 65, with the access key it composes.
// Fields are placed by their layout identifiers (CatalogoNFCe), so the order of hand-over does
// not matter; problems with the fields are collected and FechaNota raises them all at once,
// each naming its field, and then produces no XML.

#include "nfce/ChaveAcessoNFCe.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <vector>

namespace lumivo {

class ConversorNFCe {
public:
    ConversorNFCe();

    // Only the PL_009 schema packages of layout 4.00 are known.
    void DefineVersaoEsquema(const QString& versao);
    // Kept for the caller's sake: the field catalogue is built into the converter.
    void DefineArquivoDataSets(const QString& arquivo);

    void NovaNota();
    void SetCampo(const QString& campo);
    void NovoItem();
    void FechaItem();
    void IncluirParte(const QString& parte);
    void SalvarParte(const QString& parte);
    // Throws ErroComponenteNFCe with every problem found; XmlGerado stays empty then.
    void FechaNota();
    QString XmlGerado() const { return m_xml; }

    // The random code's source; the system's cryptographic source unless a test fixes it.
    void DefineFonteCodigoNumerico(nfce::FonteCodigoNumerico fonte) { m_fonte = std::move(fonte); }

    QString VersaoEsquema() const { return m_versaoEsquema; }
    QString ArquivoDataSets() const { return m_arquivoDataSets; }

    using Valores = QHash<QString, QString>; // field id -> value as it goes into the XML

private:
    void exigeNota(const char* operacao) const;
    // Only "YA", the payment group, is a part.
    bool partePagamento(const char* operacao, const QString& parte);
    void erro(const QString& texto) { m_erros << texto; }

    QString m_versaoEsquema;
    QString m_arquivoDataSets;
    nfce::FonteCodigoNumerico m_fonte;

    bool m_notaAberta = false;
    Valores m_nota;
    std::vector<Valores> m_itens;
    std::vector<Valores> m_pagamentos;
    bool m_itemAberto = false;
    bool m_parteAberta = false;
    QStringList m_erros;
    QString m_xml;
};

} // namespace lumivo
