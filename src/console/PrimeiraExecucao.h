#pragma once
// The first-run terminal set-up (Frm_PortaCOM) without its widgets: the entries as texts, the
// mode the labels show, the key filter, the zero fill, the validation in its fixed order and the
// OK and Sair buttons. It writes no table; it leaves the entries in the shared state for the
// registration (RegistroECF).

#include "base/Contexto.h"

#include <QString>
#include <QStringList>
#include <functional>

namespace lumivo {

class PrimeiraExecucao {
public:
    // Where a refused entry sends the focus.
    enum class Campo { Nenhum, Msk_CNPJ, Combo1, Combo2, Txt_CodNacECF, Txt_Ordem, txtIpServidor };

    explicit PrimeiraExecucao(Contexto& ctx);

    static const QString RotuloECF;  // "Cód. Nac. ECF:"
    static const QString RotuloLoja; // "Loja:"
    static QStringList ListaPortas();      // COM1..COM10, USB
    static QStringList ListaTecnologias(); // BEMATECH, DARUMA, NFC-e
    static constexpr int TamanhoServidor = 15; // a full dotted address

    // The controls' contents, as the window holds them.
    QString Msk_CNPJ;               // as typed, with or without the mask's punctuation
    QString Combo1 = QStringLiteral("COM1");
    QString Combo2;
    QString Txt_CodNacECF;
    QString Txt_Ordem;
    QString txtIpServidor = QStringLiteral("127.0.0.1");
    QString Label4 = RotuloECF;
    bool OrdemVisivel = false;      // Label5 and Txt_Ordem
    bool ModoNFCe = false;

    // Technology list left: empties the code (and order) box and shows the mode's labels.
    void Combo2_LostFocus();
    // Digits and backspace pass; any other key code becomes 0.
    static int SoNumeros(int codigoTecla);
    void Txt_CodNacECF_LostFocus();
    void Txt_Ordem_LostFocus();

    // True when every entry passes; otherwise one box and the focus target in foco().
    bool ValidaDados();
    Campo foco() const { return m_foco; }

    // OK: true when the window is to close (entries taken and the printer test passed).
    bool Command1_Click();
    // Sair: asks; Yes ends the program through `encerrar`.
    void Command2_Click();

    // Ends the program at once. Unset: std::exit.
    std::function<void()> encerrar;
    // Whether a text is a dotted IPv4 address (four numbers 0..255).
    static bool EnderecoValido(const QString& endereco);

private:
    bool recusa(const QString& texto, Campo foco);
    bool testaImpressora();

    Contexto& m_ctx;
    Campo m_foco = Campo::Nenhum;
};

} // namespace lumivo
