#pragma once
// The logic of the PAF-ECF fiscal menu (Frm_MenuFiscal, " Menu Fiscal"): twelve buttons that
// check the printer, set TipoRelatorioFiscal and open a dialog, or do their work here: "L&X"
// prints the X reading, "&Identificação do PAF-ECF" prints the identification of the PAF-ECF in
// a management report and records it as "RG"; "Tab. &Prod." and "Es&toque" write the signed
// product-table and stock files (ArquivosProdutos.h) under the wait banner.
//
// The window reads nothing of its own: it forwards each click here and reflects the buttons'
// enabled states and the banner (aoMudar). The dialogs come through JanelasMenuFiscal, which the
// window part fills; the period-sales dialog belongs to a later folder and reaches the menu
// through the same seam (until it exists its button opens nothing).
//
// Every way out of the identification report, "No" to the retry and a printer still silent
// included, takes the wait banner off and gives the console back. The report prints each
// companion file's computed MD5; a declared digest that differs is logged, never printed.

#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace lumivo {

struct Contexto;

namespace Mod_ICMP {
class Sonda;
}

// The dialogs the menu shows modally; TipoRelatorioFiscal is set before each call.
class JanelasMenuFiscal {
public:
    virtual ~JanelasMenuFiscal() = default;
    virtual void Frm_Tp_Fiscal1() {}
    virtual void Frm_Tp_Fiscal2_MP2000() {}
    virtual void Frm_Tp_Fiscal2_MP2100() {}
    virtual void Frm_Dt_MovECF() {}
    virtual void Frm_Periodo() {}
    virtual void Frm_VendaPeriodo() {}
};

namespace PAF {

// The thirteen companion files of the identification report: the two of the program folder,
// then the eleven of the Windows system folder (Lista_Arquivos_Autenticados).
QStringList arquivosPastaPrograma();
inline constexpr const char* PastaSistemaWindows = "c:\\windows\\system32\\";

// The declared MD5 of each companion file, by its exact name, from the local table
// Tb_MD5_Declarado (Arquivo, MD5). An empty map when the table holds none or cannot be read.
QHash<QString, QString> digestsDeclarados(Contexto& ctx);

// The twelve lines of the identification's head, each 48 characters.
QStringList cabecalhoIdentificacao(const Contexto& ctx);

} // namespace PAF

class Frm_MenuFiscalLogica {
public:
    explicit Frm_MenuFiscalLogica(Contexto& ctx, JanelasMenuFiscal* janelas = nullptr);

    // The buttons by name ("Command1" .. "Command12") and caption, in the window's columns.
    struct Botao {
        const char* nome;
        const char* legenda;
    };
    static const Botao kColunaEsquerda[6];
    static const Botao kColunaDireita[6];

    bool habilitado(const QString& nome) const { return m_habilitado.value(nome, false); }
    bool aguardando() const { return m_aguardando; }
    const QStringList& List1() const { return m_lista; }

    void Command1_Click();  // "L&X"
    void Command2_Click();  // "LMF&C"
    void Command3_Click();  // "&LMFS"
    void Command4_Click();  // "&Espelho MFD"
    void Command5_Click();  // "&Arq. MFD"
    void Command7_Click();  // "&Movimento por ECF"
    void Command8_Click();  // "Tab. &Prod."
    void Command9_Click();  // "Es&toque"
    void Command10_Click(); // "Meios de Pag&to."
    void Command11_Click(); // "&Identificação do PAF-ECF"
    void Command12_Click(); // "&Vendas do Período"
    void Command6_Click();  // "&Sair": ECFInicializado 1, then the window closes (fechar)
    // Runs the handler of a button by name; false for a name that is no button.
    bool clicar(const QString& nome);

    void AguardeOn();
    void AguardeOff();
    void OpcaoIndisponivel();

    // The window's hooks: reflect the buttons and the banner; close the window.
    std::function<void()> aoMudar;
    std::function<void()> fechar;
    // The server check of the two files (tests replace the ICMP echo); none: the real one.
    Mod_ICMP::Sonda* sonda = nullptr;

private:
    bool impressoraLigada();
    bool cupomAberto();
    void identificacao();
    void imprime(const QString& linha);
    void imprimeArquivo(const QString& nome, const QString& caminho, const QHash<QString, QString>& declarados);
    void mudou() {
        if (aoMudar)
            aoMudar();
    }

    Contexto& m_ctx;
    JanelasMenuFiscal m_semJanelas;
    JanelasMenuFiscal* m_janelas;
    QHash<QString, bool> m_habilitado;
    bool m_aguardando = false;
    bool m_ocupado = false;
    QStringList m_lista;
    QString m_arquivoAtual, m_digestAtual;
};

} // namespace lumivo
