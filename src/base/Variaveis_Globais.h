#pragma once
// Process-wide state of the checkout. One instance lives for the whole run; the connect step
// gives it its defaults again each time it runs (InicializaVariaveis). Names are the ones every
// window and module uses, so that routines read the same variable by the same name everywhere.

#include "base/Banco.h"
#include "base/Dinheiro.h"

#include <QDate>
#include <QString>
#include <QVariant>
#include <array>
#include <memory>

namespace lumivo {

struct InstalacaoConfig; // software house identification and EAD key pair, see Instalacao.h
class spdNFe;            // the NFC-e component, see nfce/ComponenteNFCe.h

// Fiscal and login flags hold 0 or 1 (the original "flag" type); Booleans are bool.
struct EstadoGlobal {
    // Program identity and the software house
    QString TituloSistema;
    QString VersaoPAF;
    QString DesenvolvedorCNPJ;
    QString DesenvolvedorIE;
    QString DesenvolvedorIM;
    QString DesenvolvedorRazaoSocial;
    QString DesenvolvedorEndereco;
    QString DesenvolvedorCidade;
    QString DesenvolvedorFone;
    QString DesenvolvedorResponsavel;
    QString DesenvolvedorExecutavel;
    QString DesenvolvedorEmail;
    QString ComercializadoNome, ComercializadoFone, ComercializadoEmail; // who sells the system
    QString ChavePublicaEAD; // the EAD modulus; the private key is read from the secret store at each signing
    QString MD5Programa;

    // Terminal settings
    QString PathDados;
    bool ModoRede = false;
    QString IPServidor;
    QString ConexaoServidor; // printable description of the server connection, never the password
    ServidorConfig ServidorBD; // the server connection itself, built from IPServidor and the settings
    QString TecnologiaECF;
    int PortaECF = 0;
    QString CodigoNacionalECF;
    QVariant UsaTefPadrao, UsaTefTecBan, UsaTefHiper;
    // Payment-form names: 0..10 from the settings (FORMAP0..FORMAP10); a Yanco or NCR printer
    // replaces entries with its own programmed names (up to 30).
    std::array<QString, 31> FormasPagamento{};
    std::array<QString, 16> TipoAliquota{};
    std::array<QString, 16> ValorAliquota{};
    QString CNPJCredenciadora;
    double LayoutTelaVenda = 0;
    QString ConfigBalanca;
    int TipoEtiquetaBalanca = 0;
    int BalancaHabilitada = 0;
    int PortaBalanca = 0;
    int ModeloBalanca = 0;
    int MarcaBalanca = 0;

    // Sale settings and company options
    QString RodapeCupom1, RodapeCupom2, RodapeCupom3, RodapeCupom4;
    QVariant NomeFantasia, EnderecoLinha1, EnderecoLinha2;
    QString TelefoneLoja;
    int CupomAdicional = 0;         // byte: 1 = print the establishment copy
    bool PesquisaPeloInicio = false;
    qint16 NumeroViasDAV = 0;
    int CobraServico = 0;           // byte
    double TaxaServico = 0;
    int BaixaEstoqueAtiva = 0;      // byte
    QString NumeroLaudo;
    QString CNPJLoja;
    int VerificaEstoqueVenda = 0;   // byte
    double IndiceICMS = 0;
    QString ContadorCNPJ;
    QString ContadorCPF;

    // Company record
    int ControleAcesso = 0;         // byte
    int VendedorObrigatorio = 0;    // byte
    qint16 CodigoRegimeTributario = 0;
    QString EmitenteRazaoSocial, EmitenteNomeFantasia, EmitenteCNPJ, EmitenteIE, EmitenteIM;
    QString EmitenteEndereco, EmitenteNumero, EmitenteComplemento, EmitenteBairro, EmitenteCidade;
    QString EmitenteUF, EmitenteCEP, EmitenteCodigoMunicipio, EmitenteCodigoUF, EmitenteCodigoPais;
    QString EmitenteFone, EmitenteFax, EmitenteResponsavel, EmitenteEmailResponsavel;
    QString EmitenteRegimeTributario;

    // NF-e and NFC-e settings (secrets hold plain values in memory only)
    QString CertificadoNome, CertificadoTipo, FusoHorario;
    qint16 AmbienteNFCe = 0; // as stored: 1 production; see Funcoes_NFCe::AmbienteProducao
    bool AutorizaTotalizadoresZerados = false;
    QString SMTPServidor, SMTPPorta, SMTPUsuario, SMTPSenha;
    bool SMTPAutenticacao = false;
    QString SerieNFCe, LogoTipoNFCe, IdTokenNFCe, TokenNFCe;
    int TipoEmissaoNFCe = 0; // byte: 0 on-line, 1 contingency
    QString ImpressoraDANFe, ImpressoraNaoFiscal;
    bool ConfirmaImpressaoNaoFiscal = false, ConfirmaImpressaoFiscal = false;
    QString CaminhoNfceConfig, CertificadoPinCode, ConfiguracaoNFeObs;
    double NumeroNFCeConfiguracao = 0;
    double AliquotaCredito = 0;

    // The last answer of the tax authority and the note or range it concerns
    QString ChaveNFCe, RetornoXmlNFCe, MotivoRetornoNFCe, DigValNFCe, ProtocoloNFCe;
    QString DataEntregaNFCe; // dhRecbto as "dd/mm/yyyy"
    QString NumeroInicialInutilizar, NumeroFinalInutilizar;
    QString ProtocoloInutilizacao, CStatInutilizacao, MotivoInutilizacao;

    // The note being issued: the contingency stamp of its dhCont, the sale's message for the
    // consumer with its savings, and the work texts of the item being built (empty between
    // notes; the price is PrecoItemPrevenda below). Its XML and customer are the sale screen's.
    QString DataHoraContingencia, HoraContingencia;
    QString InformacaoAdicional;
    double ValorEconomizado = 0;
    QString CodigoItemPrevenda, QuantidadeItemPrevenda;

    // Login and permissions
    QString NivelAcesso;
    QString NomeOperador;
    QString CodigoOperador;
    QString NomeSupervisor;
    QString NomeUsuario, FuncaoUsuario;
    QString NomeAutorizador;
    int AutorizacaoConcedida = 0;
    int PermissaoVenda = 0, PermissaoInicioTurno = 0, PermissaoFimTurno = 0, PermissaoSangria = 0;
    int PermissaoFundoCaixa = 0, PermissaoDesconto = 0, PermissaoCancelamento = 0;
    bool PermissaoAtacado = false;
    QString PermissaoParametros;
    int PermissaoPrograma = 0;
    int PermissaoFaturamento = 0;
    int LoginEfetuado = 0;

    // Network state
    qint32 StatusServidor = 0;
    QString HostTesteInternet;

    // Console and day state
    int CertificadoInvalido = 0;
    std::shared_ptr<spdNFe> ComponenteNFCe; // made anew by the console's and the sale screen's loads
    double ECFInicializado = 0;
    int ECFCadastrado = 0;
    int ReducoesRestantes = 0;
    int ReducaoZEmitida = 0;
    int ContabilidadeVerificada = 0;
    int VendaLiberada = 0;
    int DiaNaoIniciado = 0;
    int EstadoTurno = 0;
    bool EntradaBloqueada = false;
    int ImprimindoComprovanteTEF = 0;
    int GerandoMovimentoECF = 0;
    int CancelamentoEmFila = 0;
    double GTInicial = 0;
    QString TituloOperacaoCaixa;
    int FalhaCargaPesquisaProduto = 0;
    int OrigemPesquisaProduto = 0;
    int ConsumidorEmEdicao = 0;     // the model-2 invoice registration opens with it at 0
    qint32 SequenciaYanco = 0;

    // Printer readings and printer state
    QString NumeroLoja, NumeroCaixa, NumeroLojaECF, NumeroCaixaECF, NumeroSerieECF;
    QString NumeroSerieMFD; // fixed text of 20
    QString ModeloECF, RetornoModeloECF, VersaoSB, MFAdicional, DataHoraGravacaoSB, DataECF;
    QVariant NumeroCOO;
    double ContadorCCF = 0;
    QString ContadorReducoes, NumeroReducao, GrandeTotalECF;
    QString StatusImpressora, StatusGaveta, StatusPapel, StatusCupomECF, StatusMemoriaFiscal;
    QString StatusModoECF, StatusReservado, EspacoLivreMF, DataStatusECF, HoraStatusECF;
    QString StatusVerificaImpressora;
    bool CupomAberto = false;
    int EstadoCupom = 0;
    QVariant RetornoECF;
    QString RetornoOperacao;
    int ProgramacaoSilenciosa = 0;

    // Fiscal menu: which reading or detail-memory output the dialogs and the signing of the
    // printer-library files are about. TipoRelatorioFiscal: 1 X reading, 2 complete and 3
    // simplified fiscal-memory reading, 4 detail-memory mirror, 5 detail-memory file.
    // TipoLeituraMFD: "1" a detail-memory range by date, "2" by COO. OpcaoDataLeitura: the
    // reading dialog's "Data" choice (a range of dates, not of reduction counters).
    int TipoRelatorioFiscal = 0;
    QString TipoLeituraMFD;
    bool OpcaoDataLeitura = false;
    // The range handed to the printer libraries as typed (ddmmaaaa, or a counter), and the
    // Bematech extended-status flag ("1"). The MFD dialogs' InicioFaixaLeitura, FimFaixaLeitura
    // and FlagRetornoEstendido are these; their OpcaoMenuFiscal is TipoRelatorioFiscal and their
    // TipoFaixaLeitura TipoLeituraMFD.
    QString IntervaloInicialLeitura;
    QString IntervaloFinalLeitura;
    QString RetornoEstendidoMFD;
    QString SimboloMoeda;
    int CasasDecimais = 0;

    // Fiscal printer driver: return values, status bytes, readings and start-up parameters
    QString RetornoDLL;              // text reply buffer of the library calls
    qint16 CodigoRetornoECF = 0;     // result of the Daruma calls read as data
    QString IndiceInformacaoDaruma;  // index of the last Daruma information read
    qint16 StatusACK = 0, StatusST1 = 0, StatusST2 = 0, StatusST3 = 0;
    int FechamentoIniciadoECF = 0;   // byte: payment phase of the open Bematech receipt begun
    int CupomIniciado = 0;           // byte: NFC-e receipt opened
    qint16 OperacaoAceitaECF = 0;
    QString HoraECF;                 // "hh:mm:ss"
    double NumeroCOONFCe = 0;
    double ContadorCDC = 0, ContadorGRG = 0, ContadorGNF = 0;
    QString VendaBrutaDiaria, ContadorReinicios;
    QString DataUltimaReducao, HoraUltimaReducao, DataMovimentoECF;
    QDate DiaFechadoUltimaZ;         // the movement day the last Z taken in this run closed
    QDate DataMovimentoImpressora;
    QString DataUltimoDocumento;     // fixed text of 10
    QString NumeroUsuarioECF;
    QString MarcaECFInformada, ModeloECFInformado;
    // Payment forms programmed in the printer: entry i (1..20) at index i - 1.
    std::array<QString, 20> FormasPagamentoECF{};
    std::array<double, 20> ValoresFormasPagamentoECF{};
    std::array<int, 20> VinculadoFormasPagamentoECF{};
    std::array<QString, 17> ValoresAliquotasECF{}; // rates 1..16 at their own index
    std::array<QString, 16> TiposAliquotasECF{};   // type letter of rate k at k - 1
    std::array<QString, 17> AliquotasECF{};        // the printer's rate slots, 5 characters each
    qint16 QtdAliquotasECF = 0;                    // Bematech: slots with a rate
    QString VersaoECF;
    QString CabecalhoECF1, CabecalhoECF2, CabecalhoECF3, CabecalhoECF4; // 42 characters each
    QString DataHoraParametroECF;
    QString ReiniciosParametroECF, ReducoesParametroECF, OrdemOperacaoParametroECF;

    // Fiscal day, non-fiscal printing and cash movements
    bool HorarioVeraoNCR = false;    // last answer to the NCR start-of-day question
    int HorarioVeraoYanco = 0;       // byte: 1 enter, 0 leave daylight-saving time
    QString LinhaImpressao;          // next line of a linked receipt or management report
    QString LetraComandoYanco;       // "B" linked receipt, "A" management report
    QVariant ComandoRespostaTEF;     // "CRT" or "CHQ": the form a linked receipt names
    QVariant RetornoRelatorioGerencial;
    double DiferencaGT = 0;          // the day's grand-total difference (Bematech)
    QString TipoOperacaoNaoFiscal;   // "01" withdrawal, "02" float
    double ValorOperacaoNaoFiscal = 0;
    QString FinalidadeOperacaoNaoFiscal;

    // Running receipt (money exact, in cents)
    Dinheiro SubTotalCupom;
    Dinheiro ValorUltimoItem;
    Dinheiro ValorDesconto;
    qint32 QuantidadeItens = 0;
    QString NumeroItem;
    QString CodigoFinalizadora;
    int CupomTotalizado = 0;
    int TipoDocumentoNaoFiscal = 0;
    double NumeroNFCe = 0;
    bool TotalizaNaFinalizadora = false;
    bool OpcaoPercentualDescontoItem = false, OpcaoPercentualAcrescimoItem = false;
    bool OpcaoPercentualDescontoSubTotal = false, OpcaoPercentualAcrescimoSubTotal = false;
    std::array<QString, 7> ClienteCupom{};
    Dinheiro ValorPago;
    QVariant CodigoCupom;
    QStringList PagamentosCupom;
    int QtdPagamentosCupom = 0;
    QString VendedorCupom;
    // Sale recording: what the driver hands its writers. Amounts held as doubles here come from
    // exact hundredths or thousandths and go back to them (Decimal) before any arithmetic.
    double SubTotalECF = 0;          // the device's subtotal in reais, read by SubTotal
    QString ItemCodigo, ItemQuantidade, ItemPrecoUnitario; // in the form the technology gave
    QString CodigoSituacaoTributaria; // tax situation of the product on screen
    QString UnidadeProduto;          // unit of the product on screen (2 characters)
    int EstoqueJaMovimentado = 0;    // byte: the item's stock was already taken out
    double CodigoPrevenda = 0;       // pre-sale order being billed, 0 when none
    // The order item a billing is selling (`id` its Tb_PrevendaXItem.ID, 0 when none): the item's
    // row takes the order's discount (cents), net value (millionths) and written-off stock
    // (thousandths), and the order is listed against the receipt, in the transaction that writes it.
    struct ItemPrevendaVenda {
        qint64 pedido = 0, id = 0, desconto = 0, liquido = 0, baixado = 0;
    };
    ItemPrevendaVenda ItemPrevendaEmVenda;
    QString ConsumidorEmail;
    // The note the NFC-e query window e-mails: its number as text and its date.
    QString CCFTexto;
    QDate DataAuxiliar;
    QString DescontoSubTotalTexto;   // amount of the subtotal discount or surcharge as given
    QString TipoDescontoSubTotal;    // "V" value, "P" percentage
    double DescontoSubTotalValor = 0; // the subtotal discount in money
    double DescontoSubTotalEnviado = 0; // the subtotal discount the device accepted, as a number
    double ValorAuxiliar = 0;        // amount of the payment the payment row takes (then 0)
    QVariant ValorFinalizadora;      // amount typed in the payment dialog
    int PagamentoTEF = 0;            // 1 while a card or cheque payment belongs to the TEF client
    QString TotalUltimoCupom;        // subtotal last read, as a whole number

    // Subtotal discount, from the discount dialog to its spreading over the items of an NFC-e:
    // the subtotal before it (the discount in money is DescontoSubTotalValor and ValorAuxiliar,
    // above), the discount as a percentage of that subtotal, not cut, and the shares given so far.
    Dinheiro BaseDescontoSubTotal, DescontoRateado;
    Decimal DescontoSubTotalPercentual;
    // Description of the CFOP of the last NFC-e closed: the nature of the operation of the note.
    QString DescricaoCFOP;

    // Per-receipt state of the sale screen: its customer, the NFC-e recipient, the pre-sale
    // order and the salesperson (the order's code, the e-mail and the subtotal discount above)
    int ClienteSelecionado = 0;  // byte: the customer block was shown for the receipt
    double CodigoClienteCupom = 0;
    int ClienteCartao = 0; // byte: 1 while the customer editor shows a benefit-card customer
    int TipoDocumentoConsumidor = 0; // byte: CLIENTES.Tipo_Cli as stored
    QString DocumentoCliente;        // the receipt's document, trimmed
    QString ConsumidorDocumento, ConsumidorNome, ConsumidorEndereco, ConsumidorNumero, ConsumidorComplemento;
    QString ConsumidorBairro, ConsumidorCidade, ConsumidorUF, ConsumidorCEP, ConsumidorFone;
    QString ConsumidorCodigoMunicipio, ConsumidorCodigoUF, ConsumidorCodigoPais, ConsumidorIE;
    int FaturandoPrevenda = 0;   // byte
    QString IdentificacaoPrevenda; // identification of the order being billed, for the order dialog
    QString PrecoItemPrevenda;
    int VendedorSelecionado = 0; // byte
    QString XMLNFCe;

    // Receipt close and cancellations
    Dinheiro TributosAproximados;  // approximate taxes of the receipt (IBPT), worked out by the close
    qint16 ItemCancelamento = 0;   // number of the item being cancelled
    bool ItemCancelado = false;    // the last item cancellation took the item off the receipt

    // TEF state
    QString PastaReqTef, PastaRespTef;
    QString PastaReqTefPadrao, PastaRespTefPadrao, PastaReqTefTecBan, PastaRespTefTecBan;
    QString PastaReqTefHiper, PastaRespTefHiper;
    QVariant PendenteTEF;
    int TransacaoTEFEmCurso = 0;
    QString GerenciadorTEFAtivo, UltimoComandoTEF;
    int SolicitacaoADM = 0;
    int CancelamentoTEFPendente = 0;
    QString ModoTEF;           // "PADRAO" or "TECBAN": the activation the card-sale request runs
    QVariant ContadorTEF;      // the ID_TEF value last read
    QVariant IdentificacaoTEF; // identification of the last ADM, CRT, CHQ or CNC request
    QString ValorTEFCentavos;  // amount of the card or cheque payment, in cents
    // Fields of the last answer read (ComandoRespostaTEF above): kept between reads, a field
    // absent from an answer keeps its value.
    QString IdentificacaoRespostaTEF, StatusRespostaTEF, TipoTransacaoTEF, LinhasComprovanteTEF;
    QString MensagemOperadorTEF;
    QString FalhaImpressaoTEF;     // "1" once a card receipt's printing was abandoned or handed over
    QString TextoArquivoTEF;       // the receipt text between the answer and IMPRIME.TXT
    QString CodigoFinalizadoraTEF; // "05" card, "02" cheque: the code the approved amount takes
    int ContadorLinhasTEF = 0;     // the copy being printed (1, 2)

    // Scratch values: valid only from their writer to the next reader
    QString SQL_Texto;
    QString RotinaAtual;
    QVariant ArquivoLocalizado, ArquivoLocalizadoAlternativo;
    QString LinhaArquivo;
    QString ValorIni;
    int ResultadoGravaIni = 0;
    // The product editor's hand-over to the stock maintenance: code, abbreviation, and the stock
    // (exact; the maintenance leaves the new stock here).
    QString CodigoProdutoSelecionado;
    QString VariavelAuxiliar;
    Decimal QuantidadeEstoque;

    // Hot keys of the sale screen (Windows virtual-key codes)
    int TeclaF1 = 0, TeclaF2 = 0, TeclaF3 = 0, TeclaF4 = 0, TeclaF5 = 0, TeclaF6 = 0, TeclaF7 = 0,
        TeclaF8 = 0;
    int TeclaLetraF = 0, TeclaD = 0, TeclaMenos = 0, TeclaMais = 0, TeclaE = 0, TeclaI = 0, TeclaC = 0;
    int TeclaU = 0, TeclaY = 0, TeclaV = 0, TeclaH = 0, TeclaP = 0, TeclaEspaco = 0, TeclaAcima = 0;
    int TeclaAbaixo = 0, TeclaM = 0, TeclaA = 0, TeclaZ = 0;
};

// Whether the terminal's fiscal device is of technology `t` ("BEMATECH", "NFC-e", ...): exact and
// case-sensitive, as the device row stores it.
inline bool ehTecnologia(const EstadoGlobal& g, const char* t) { return g.TecnologiaECF == QLatin1String(t); }

// Footer lines of the receipt, 42 columns each.
inline constexpr int LarguraCupom = 42;

namespace Variaveis_Globais {

// Sets the defaults of the shared state. `hoje` gives the year of the title; `pastaPrograma`
// is the terminal's data folder; `instalacao` the installation settings.
void InicializaVariaveis(EstadoGlobal& g, const QDate& hoje, const QString& pastaPrograma,
                         const InstalacaoConfig& instalacao);

} // namespace Variaveis_Globais
} // namespace lumivo
