#pragma once
// A virtual fiscal printer (ECF): the one core behind the stand-in printer libraries and the
// serial printer simulators. It keeps the fiscal day, the receipt in progress, the counters and
// totalizers, the programmed tax rates and payment forms, and the printer's clock. Its memory
// lives in a file of its folder and is saved (atomically) after every accepted command, so a
// reload finds the same counters. What it prints goes to a journal text file.
//
// Money is in integer cents, quantities and unit prices in thousandths, tax rates in hundredths
// of a percent. Every command answers an Erro: Erro::Nenhum when accepted; any other value means
// the printer refused it and NOTHING changed (memory, counters, journal).
//
// Files in Configuracao::pasta, all named after Configuracao::nome (e.g. "BemaFI32"):
//   <nome>.mem         the printer memory (JSON; written through a temporary file + rename)
//   <nome>-ecf.ini     settings and fault injection (read on every command when it changed):
//       [Identificacao] NumeroSerie, Marca, Modelo, Tipo, Firmware, MFAdicional, NumeroUsuario,
//                       Loja, Caixa, Simbolo, NumeroSerieMF, ReducoesMemoria (capacity of the
//                       fiscal memory), Cliche1..Cliche4     -- taken when the memory is created
//       [Aliquotas]     Aliquota1..Aliquota16 = "T1800" / "S0500" -- taken when created
//       [FormasPagamento] Forma1..Forma20 = "Dinheiro" or "Cartao;1" (name;linked) -- idem
//       [Relogio]       Fixo = yyyy-MM-ddTHH:mm:ss (the PC clock the printer counts from;
//                       absent = the real clock)
//       [Balanca]       Peso = grams on the scale (absent = no scale attached)
//       [Falhas]        Desligada=1 (no answer at all), SemPapel=1, PoucoPapel=1,
//                       GavetaAberta=1, CupomAberto=1 (a receipt with one item is found open
//                       when the memory is loaded), and <function name>=<result>[,<times>]:
//                       that library function refuses with that result (every time, or the
//                       given number of times in this process) without reaching the core;
//                       <result>,<times>,<after> lets the first <after> calls through first.
//   <nome>-bobina.txt  the journal of everything printed (UTF-8, appended)

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

namespace ecfvirtual {

enum class Erro {
    Nenhum = 0,
    Desligada,              // no answer: printer off or cable out
    SemPapel,               // out of paper: nothing can be printed
    ParametroInvalido,      // a text that is not a number, a width out of range, an empty name
    AliquotaNaoProgramada,  // tax slot with no rate
    FormaNaoProgramada,     // payment form not programmed
    EstadoInvalido,         // not allowed now (receipt open/closed, wrong phase, report open)
    DiaFechado,             // a Z reduction of today was already made
    ReducaoPendente,        // the open day belongs to an earlier date: Z needed first
    MemoriaFiscalLotada,    // no reductions left
    ItemInexistente,        // item number unknown or already cancelled
    CancelamentoNaoPermitido,
    CapacidadeLotada,       // no free tax slot / payment-form slot
    ValorInsuficiente,      // close with payments below the total
};

QString textoErro(Erro e);

enum class EstadoCupom {
    Fechado,    // no fiscal receipt open
    Vendendo,   // items being sold
    Totalizado, // closing started (subtotal discount/surcharge given), no payment yet
    Pagando,    // at least one payment made; closes once paid in full
};

enum class Documento { Nenhum, CupomFiscal, Vinculado, RelatorioGerencial };

struct Aliquota {
    int centesimos = 0; // rate in hundredths of a percent; 0 = slot not programmed
    bool iss = false;
};

struct FormaPagamento {
    QString nome;
    bool vinculado = false;   // takes a linked receipt (TEF)
    qint64 acumuladoDia = 0;  // cents paid with it since the last Z
    qint64 ultimoCupom = 0;   // cents paid with it in the last receipt
};

struct Item {
    int numero = 0;
    QString codigo, descricao, unidade;
    QString aliquota;        // "01".."16" (slot), "FF", "II", "NN"; ISS "FS", "IS", "NS"
    qint64 quantidade = 0;   // thousandths
    qint64 precoUnitario = 0; // thousandths of the currency
    qint64 desconto = 0;     // cents, on this item
    qint64 total = 0;        // cents, net of the item discount
    bool cancelado = false;
};

struct Pagamento {
    int forma = 0;           // index into formas() (0-based)
    qint64 valor = 0;        // cents
    int vinculadosEmitidos = 0;
};

struct Cupom {
    int coo = 0, ccf = 0;
    QDateTime abertura;
    QString documento, nome, endereco; // consumer identification
    QList<Item> itens;
    qint64 desconto = 0, acrescimo = 0; // cents, on the subtotal
    QList<Pagamento> pagamentos;
    EstadoCupom estado = EstadoCupom::Fechado;
    bool cancelado = false;

    qint64 subtotalItens() const; // live items only
    qint64 total() const;         // items − discount + surcharge
    qint64 pago() const;
};

struct Contadores {
    int coo = 0;  // every document
    int ccf = 0;  // fiscal receipts
    int gnf = 0;  // non-fiscal operations (float, withdrawal, linked receipts, reports)
    int grg = 0;  // management reports
    int cdc = 0;  // linked credit/debit receipts
    int crz = 0;  // Z reductions
    int cro = 1;  // restarts
    int cfd = 0;  // cancelled fiscal receipts
};

// Totals of the running day (zeroed by the Z reduction).
struct TotaisDia {
    QList<qint64> aliquotas = QList<qint64>(16, 0); // cents per tax slot
    qint64 substituicao = 0, isencao = 0, naoIncidencia = 0;
    qint64 substituicaoIss = 0, isencaoIss = 0, naoIncidenciaIss = 0;
    qint64 cancelamentos = 0, descontos = 0, acrescimos = 0;
    // A subtotal adjustment of a receipt whose live items are all services counts as ISS.
    qint64 cancelamentosIss = 0, descontosIss = 0, acrescimosIss = 0;
    qint64 sangria = 0, suprimento = 0;
    qint64 naoFiscal = 0;
};

struct ReducaoZ {
    int crz = 0, coo = 0, cro = 0;
    int cfd = 0; // cancelled fiscal receipts up to this reduction: the next day counts from it
    QDate dataMovimento;
    QDateTime dataHora;
    qint64 grandeTotalInicial = 0, grandeTotalFinal = 0;
    qint64 vendaBruta = 0;
    TotaisDia totais;
    QList<Aliquota> aliquotas; // the slots in force at the reduction
};

struct Identificacao {
    QString numeroSerie, numeroSerieMF, marca, modelo, tipo, firmware;
    QString mfAdicional;       // one letter, or one blank
    int numeroUsuario = 1;
    QDateTime gravacaoUsuario, gravacaoSoftwareBasico;
    int loja = 1, caixa = 1;
    QString simboloMoeda;      // e.g. "R$"
    QStringList cliche;        // owner header lines
};

struct Status {
    bool ligada = true;
    bool semPapel = false, poucoPapel = false, gavetaAberta = false;
    EstadoCupom cupom = EstadoCupom::Fechado;
    Documento documentoAberto = Documento::Nenhum;
    bool diaAberto = false;      // a movement date is open
    bool reducaoPendente = false; // the open day is from an earlier date
    bool diaFechado = false;      // today's Z already made
    bool horarioVerao = false;
    int reducoesRestantes = 0;
    Erro ultimoErro = Erro::Nenhum;
};

// One adjustment of the subtotal at the start of the closing.
struct AjusteSubtotal {
    bool acrescimo = false;  // false = discount
    bool percentual = false; // false = value in cents, true = hundredths of a percent
    qint64 valor = 0;
};

struct Configuracao {
    QString pasta;                        // memory, settings and journal
    QString nome = QStringLiteral("ECF"); // prefix of the three files
    // The PC clock the printer counts from; the settings' [Relogio] Fixo wins over it.
    std::function<QDateTime()> relogio;
    // Factory identification of a new memory (settings keys override each field).
    Identificacao padrao;
    // Item values cut to the cent, as a truncating printer does, instead of rounded half up.
    bool truncaItem = false;
};

class EcfVirtual {
public:
    explicit EcfVirtual(Configuracao cfg);
    ~EcfVirtual();
    EcfVirtual(const EcfVirtual&) = delete;
    EcfVirtual& operator=(const EcfVirtual&) = delete;

    const Configuracao& configuracao() const;
    QString arquivoMemoria() const;
    QString arquivoConfiguracao() const;
    QString arquivoBobina() const;

    // ---- settings file and fault injection ----
    // A value of the settings file (section, key; case-insensitive), re-read when it changed.
    QString parametro(const QString& secao, const QString& chave) const;
    // The injected refusal for a library function, if any
    // ([Falhas] <funcao>=<result>[,<times>[,<after>]]); each use counts down the times.
    std::optional<int> falhaInjetada(const QString& funcao);

    // ---- state ----
    Status status() const;
    const Identificacao& identificacao() const;
    const Contadores& contadores() const;
    const TotaisDia& totaisDia() const;
    const QList<Aliquota>& aliquotas() const;      // always 16 slots
    const QList<FormaPagamento>& formas() const;   // programmed forms, in order
    std::optional<int> indiceForma(const QString& nome) const; // trimmed, no case, no accents
    const Cupom& cupom() const;                    // the open receipt, or the last one
    const QList<ReducaoZ>& reducoes() const;       // fiscal memory, oldest first
    qint64 grandeTotal() const;                    // cents
    qint64 grandeTotalInicioDia() const;
    qint64 vendaBrutaDia() const;                  // grandeTotal − grandeTotalInicioDia
    QDate dataMovimento() const;                   // invalid when no day is open
    QDateTime dataHoraUltimoDocumento() const;
    int reducoesRestantes() const;
    QDateTime agora() const;                       // the printer's clock
    qint64 subtotal() const;                       // of the open receipt (total once closing)

    // ---- fiscal day ----
    Erro leituraX();                        // opens the day when none is open
    Erro abrirDia(qint64 suprimento, const QString& forma); // X reading + optional float
    Erro reducaoZ();

    // ---- fiscal receipt ----
    Erro abrirCupom(const QString& documento, const QString& nome, const QString& endereco);
    Erro venderItem(const QString& codigo, const QString& descricao, const QString& aliquota,
                    qint64 quantidade, qint64 precoUnitario, qint64 desconto,
                    const QString& unidade, int* numeroItem = nullptr);
    Erro cancelarItemAnterior();
    Erro cancelarItem(int numero);
    Erro iniciarFechamento(const AjusteSubtotal& ajuste);
    Erro efetuarPagamento(const QString& forma, qint64 valor);
    Erro terminarFechamento(const QString& mensagem);
    Erro cancelarCupom(); // the open receipt, or the last one when nothing came after it

    // ---- non-fiscal ----
    // Linked receipt for a payment of the last receipt; an empty form takes its first payment
    // with a linked form. valor 0 = the whole payment.
    Erro abrirVinculado(const QString& forma, qint64 valor);
    // A title (Daruma's named reports) heads the report in place of its index.
    Erro abrirRelatorioGerencial(int indice, const QString& titulo = {});
    Erro imprimirLinhaNaoFiscal(const QString& texto); // into the open linked receipt or report
    Erro fecharNaoFiscal();
    Erro suprimento(qint64 valor, const QString& forma);
    Erro sangria(qint64 valor);

    // ---- mechanics and programming ----
    Erro acionarGaveta();
    Erro acionarGuilhotina();
    Erro programarAliquota(int centesimos, bool iss);
    Erro programarFormaPagamento(const QString& nome, bool vinculado);
    // Enters or leaves daylight-saving time (one hour on the printer's clock); only with no day
    // open; leaving within 70 minutes of the last Z is accepted but not carried out.
    Erro alternarHorarioVerao();

    // ---- readings (printed to the journal and returned as text) ----
    Erro leituraMemoriaFiscal(const QDate& de, const QDate& ate, QString* texto);
    Erro leituraMemoriaFiscalReducao(int de, int ate, QString* texto);
    std::optional<ReducaoZ> ultimaReducao() const;

    // A refusal decided at the library boundary (a text that is no number, a bad width): kept
    // as the last error for the status bytes, nothing else changes. Answers the error given,
    // or Erro::Desligada when the printer does not answer at all.
    Erro recusar(Erro e);

    // ---- control for tests and simulators ----
    void recarregar(); // drop the in-memory state and read the memory file again

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

// ---- texts at the library boundary ----

// A decimal text as typed on a Brazilian keyboard: "1.234,56", "12,5", "12.50", "7".
// With a comma, the comma is the decimal point and dots group thousands; without one, a dot
// followed by three digits groups and one followed by 1 or 2 digits is the decimal point.
// Answers the value scaled by 10^casas (rounded half up), or nothing when it is no number.
std::optional<qint64> lerDecimal(const QString& texto, int casas);
// Digits only with implied decimals ("00000000001250" with casas 2 = 1250); a text that has a
// separator is read by lerDecimal instead.
std::optional<qint64> lerValor(const QString& texto, int casas);
// Fixed-width zero-filled digits ("12,50" -> "00000000001250" for largura 14).
QString digitos(qint64 valor, int largura);
// Item total in cents from thousandths × thousandths, rounded half up.
qint64 totalItem(qint64 quantidade, qint64 precoUnitario);
// The same cut to the cent.
qint64 totalItemTruncado(qint64 quantidade, qint64 precoUnitario);

} // namespace ecfvirtual
