#pragma once
// The older readings windows of the serial-protocol printers, as plain logic the windows show:
// the printer parameters (frmMostraParametros), the X reading (frmLeituraX), the whole fiscal
// memory read on screen and saved to <TecnologiaECF>.MF (frmMemoriaFiscal), and the fiscal
// memory printed for a range of dates (frmImpMF).
//
// Each routine reads the printer through the driver (device/Comandos_Impressora.h) and answers
// what the window's controls show; nothing here touches a widget.

#include <QDate>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <optional>

namespace lumivo {

struct Contexto;

// ---- frmMostraParametros ----------------------------------------------------------------------

struct ParametrosTela {
    bool lidos = false; // false: the reading was refused and every box stays empty
    QStringList txtCabecalho;
    QStringList lstFinalizadoras;
    std::array<QString, 13> st{}; // st1 .. st13
    QString txtMoeda, txtDecimais, txtVersao, txtLoja, txtCaixa, txtDataHora;
    QString txtReducaoZ, txtReinicio, txtOrdemOperacao;
};

class frmMostraParametrosLogica {
public:
    explicit frmMostraParametrosLogica(Contexto& ctx) : m_ctx(ctx) {}
    // YANCO and NCR read the printer first; the other technologies show the shared values as
    // the printer initialisation left them. Clears the status line.
    ParametrosTela Form_Load();

    // A rate slot ("T1800") as its box shows it ("18,00%"); a slot whose digits are not a
    // number shows "0,00%".
    static QString taxaSlot(const QString& slot);

private:
    Contexto& m_ctx;
};

// ---- frmLeituraX ------------------------------------------------------------------------------

struct LeituraXTela {
    // BEMATECH: the reading's lines fill the window in place of the tabbed panel.
    bool lista = false;
    QStringList list1;
    // YANCO and NCR: the tabbed panel. NCR switches the fourth tab ("&Alíquotas") off.
    bool abaAliquotas = true;
    QString txtGTAtual, txtGTAnterior, txtVendasBrutas, txtLiquidoDia, txtAcrescimos, txtDescontos, txtCancelamentos;
    QString lbCancela = QStringLiteral("Cancelamentos");
    QStringList lstFinalizadoras, lstAliquotas;
};

class frmLeituraXLogica {
public:
    explicit frmLeituraXLogica(Contexto& ctx) : m_ctx(ctx) {}
    LeituraXTela Form_Load();

    // The items a reading file gives: one per line (CR LF, LF or a lone CR), characters of code
    // 3 dropped, the empty line after the last line end not counted.
    static QStringList linhasArquivo(const QByteArray& conteudo);
    // Entry n of the X-reading totals table, whole hundredths: the printer's register n (Yanco
    // "34") or entry n of the day's totals (NCR "45"); nothing when it could not be read.
    std::function<std::optional<qint64>(int registro)> registrador;

private:
    Contexto& m_ctx;
};

// C:\Retorno.txt, where the Bematech library leaves the readings it sends to a file.
QString arquivoRetornoBematech(const Contexto& ctx);

// ---- frmMemoriaFiscal -------------------------------------------------------------------------

class frmMemoriaFiscalLogica {
public:
    explicit frmMemoriaFiscalLogica(Contexto& ctx) : m_ctx(ctx) {}

    // Reads the whole memory, handing each item to `item` as it comes (the window lists it and
    // lets events run, so it stays painted through a read of thousands of exchanges). A Yanco or
    // NCR read ends when `parar` answers true (Esc), a Yanco read also after kBlocosYanco blocks
    // while the printer still answers: a printer that keeps answering would otherwise hold the
    // console for ever. A read ended so is cut short: a box says so (kInterrompida).
    void Form_Load(const std::function<void(const QString& item)>& item, const std::function<bool()>& parar = {});

    // Saves the items as <TecnologiaECF>.MF in the program folder (ISO-8859-1, CR LF), all or
    // nothing, and shows the success or failure box. True when saved. A read cut short is not
    // the memory: it is not saved (kNaoGravada), and an earlier file stays as it was.
    bool Command2_Click(const QStringList& itens);
    QString caminhoArquivo() const;

    // The boxes of a read cut short and of its refused saving.
    static const QString kInterrompida;
    static const QString kNaoGravada;

    // The most blocks an NCR memory has after block 0.
    static constexpr int kBlocosNCR = 2730;
    // The most blocks a Yanco read takes after block 0.
    static constexpr int kBlocosYanco = 2730;

private:
    Contexto& m_ctx;
    bool m_interrompida = false;
};

// ---- frmImpMF ---------------------------------------------------------------------------------

class frmImpMFLogica {
public:
    explicit frmImpMFLogica(Contexto& ctx) : m_ctx(ctx) {}

    enum class Foco { d1, d2 };
    struct Resultado {
        bool fechar = false;      // the print ended with "OK"
        bool aguarde = false;     // the notice "Aguarde o final da impressão..." is shown
        Foco foco = Foco::d1;
        std::array<QString, 6> caixas{}; // the six boxes as they stand afterwards
    };

    // Checks the dates (each box zero-filled to two digits; an empty box refused) and has the
    // printer print the range. `aguarde` is called when the notice goes up, before the printer
    // is reached.
    Resultado btOK_Click(const std::array<QString, 6>& caixas, const std::function<void()>& aguarde = {});

    // A box as the date takes it: one digit gets its leading zero ("1" -> "01").
    static QString doisDigitos(const QString& caixa);
    // The date of three boxes (day, month, two-digit year in 20xx), when they make one.
    static std::optional<QDate> data(const QString& d, const QString& m, const QString& a);

private:
    QString imprimir(const QString& curtaInicial, const QString& curtaFinal, const QString& inicial, const QString& final_);
    Contexto& m_ctx;
};

} // namespace lumivo
