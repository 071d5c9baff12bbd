// A shop's month whose books must balance: one server, three checkouts of different technologies
// (a Daruma printer, a Yanco printer on a pseudo-terminal, an NFC-e till the tax-authority
// simulator authorises) selling two days each from the sale screen's keys (subtotal discounts
// and increases, item and receipt cancellations, cash with change, card, an order billed), the
// opening floats and a withdrawal, a Z at the end of each day (one taken after midnight, then a
// sale of the day it opens), a purchase NF-e with ICMS-ST and a model-2 invoice through their
// windows' logic. The test keeps its own ledger of what it sold and checks the server's rows and
// every file the shop hands in (Movimento por ECF, Sintegra, Convênio 57/95 and COTEP period
// files, payment means) against it, besides the layout checkers. Clocks are fixed: the run takes
// seconds.

#include "base/Arq_INI.h"
#include "base/ConectaBancos.h"
#include "base/Emitente.h"
#include "base/Grava_Config_NFCe.h"
#include "cotep/ArquivoCotep.h"
#include "cotep/VerificaEfd.h"
#include "dav/ConsultaPedido.h"
#include "dav/FinalizacaoDAV.h"
#include "dav/GravacaoDAV.h"
#include "device/Comandos_Impressora.h"
#include "device/DispositivosVenda.h"
#include "device/SerialLigacao.h"
#include "fiscalmenu/ChaveEadTeste.h"
#include "fiscalmenu/Contador.h"
#include "fiscalmenu/LeiauteRTeste.h"
#include "fiscalmenu/LeituraPeriodo.h"
#include "fiscalmenu/MeiosPagamento.h"
#include "fiscalmenu/MovimentoECF.h"
#include "nfce/CaixaNFCeTeste.h"
#include "nfce/ComponenteNFCe.h"
#include "nfce/CupomNFCeTeste.h"
#include "nfce/ServicosSefaz.h"
#include "nfce/ui/ImpressoraDanfceQt.h"
#include "nfmodel2/NotaModelo2.h"
#include "partners/CadastroFornecedor.h"
#include "purchases/ItemEntrada.h"
#include "purchases/NotaEntrada.h"
#include "sale/AjusteVenda.h"
#include "sale/MovimentoCaixa.h"
#include "sale/TerminalVenda.h"
#include "sale/ui/TelaVendaPedido.h"
#include "salerecord/ReplicacaoTeste.h"
#include "sintegra/ArquivoSintegra.h"
#include "sintegra/VendasPeriodo.h"
#include "sintegra/VendasPeriodoDialogo.h"
#include "sintegra/VerificaSintegra.h"
#include "support/LinhasBanco.h"
#include "support/SimuladorSefaz.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <map>

namespace lumivo::teste {
namespace {

namespace CI = lumivo::Comandos_Impressora;
using namespace CodigosTecla;

// The two days the tills close with a Z, and the Daruma's next day, still open when the files are
// written.
const QDate kDia1(2026, 12, 16), kDia2(2026, 12, 17), kDia3(2026, 12, 18);

// Every product's stock when the month opens, on the server and every till.
constexpr qint64 kEstoqueInicial = 100;

// ---- the ledger: what the test sold, in cents and whole units ----

struct ItemLivro {
    int codigo;
    int quantidade;
    qint64 preco; // cents
    bool cancelado = false;
    qint64 total() const { return quantidade * preco; }
};

struct CupomLivro {
    QString serie;
    QDate dia;
    QList<ItemLivro> itens;
    qint64 desconto = 0, acrescimo = 0;
    bool cancelado = false;
    std::map<QString, qint64> pagamentos; // form -> cents handed over
    qint64 troco = 0;
    qint64 bruto() const {
        qint64 s = 0;
        for (const ItemLivro& i : itens)
            if (!i.cancelado)
                s += i.total();
        return s;
    }
    qint64 liquido() const { return bruto() - desconto + acrescimo; }
};

struct Livro {
    QList<CupomLivro> cupons;
    std::map<int, qint64> comprados;    // units bought, per product
    std::map<int, qint64> notasModelo2; // units on model-2 invoices, per product
    // The stock a product should have now: the opening stock, plus bought, less sold and invoiced.
    qint64 estoque(int codigo) const;
    // Receipts of one device and movement day that were not cancelled.
    QList<CupomLivro> validos(const QString& serie, const QDate& dia) const {
        QList<CupomLivro> r;
        for (const CupomLivro& c : cupons)
            if (c.serie == serie && c.dia == dia && !c.cancelado)
                r << c;
        return r;
    }
    qint64 liquido(const QString& serie, const QDate& dia) const {
        qint64 s = 0;
        for (const CupomLivro& c : validos(serie, dia))
            s += c.liquido();
        return s;
    }
    // Units of a product sold and not cancelled on a device and day (any day or device when empty).
    qint64 vendidos(int codigo, const QString& serie = {}, const QDate& dia = {}) const {
        qint64 s = 0;
        for (const CupomLivro& c : cupons)
            if (!c.cancelado && (serie.isEmpty() || c.serie == serie) && (!dia.isValid() || c.dia == dia))
                for (const ItemLivro& i : c.itens)
                    if (i.codigo == codigo && !i.cancelado)
                        s += i.quantidade;
        return s;
    }
};

qint64 Livro::estoque(int codigo) const {
    const auto de = [codigo](const std::map<int, qint64>& m) { return m.count(codigo) ? m.at(codigo) : 0; };
    return kEstoqueInicial + de(comprados) - vendidos(codigo) - de(notasModelo2);
}

QString reais(qint64 centavos) {
    return textoBrasil(Dinheiro::centavos(centavos));
}
qint64 centavosDe(const QVariant& v) {
    return qRound64(v.toDouble() * 100.0);
}

// The products the shop sells, the same on every till and on the server: code, description, price,
// rate slot (14: tax substitution) and the sale CFOP.
struct ProdutoLoja {
    int codigo;
    const char* descricao;
    qint64 preco;
    const char* st;
    const char* cfop;
};
const ProdutoLoja kProdutos[] = {
    {7001, "ARROZ TIPO 1 5KG", 2490, "01", "5102"},
    {7002, "FEIJAO CARIOCA 1KG", 849, "02", "5102"},
    {7003, "CAFE MOIDO 500G", 1790, "01", "5102"},
    {7004, "REFRIGERANTE COLA 2L", 999, "14", "5405"},
};

qint64 precoDe(int codigo) {
    for (const ProdutoLoja& p : kProdutos)
        if (p.codigo == codigo)
            return p.preco;
    return 0;
}

// The shop's product register in one database, as the product editor leaves it.
void cadastraProdutos(const QSqlDatabase& db, bool criar) {
    for (const ProdutoLoja& p : kProdutos) {
        if (criar)
            produtoVenda(db, p.codigo, QString::fromLatin1(p.descricao), QString::fromLatin1(p.st));
        executaSql(
            db,
            QStringLiteral(
                "UPDATE PRODUTOS SET DESCRICAO = ?, ABREVIACAO = ?, PRECO = ?, ST = ?, CFOP_ECF = ?, "
                "UN = 'UN', QD = ?, CST = ? WHERE CODIGO = ?"),
            {QString::fromLatin1(p.descricao), QString::fromLatin1(p.descricao),
             Dinheiro::centavos(p.preco).reais(), QString::fromLatin1(p.st), QString::fromLatin1(p.cfop),
             kEstoqueInicial,
             QLatin1String(p.st) == QLatin1String("14") ? QStringLiteral("500") : QStringLiteral("102"),
             p.codigo});
    }
}

// ---- the devices, each with a clock the test moves ----

// A library printer (the Daruma stand-in) in a folder of its own, identified as the shop's
// installer registered it.
class DarumaLoja : public Dispositivo {
public:
    static inline const QString Serie = QStringLiteral("DR0911BR000000123456");
    bool preparar(AmbienteTeste& a) override {
        if (!QFile::copy(QDir(pastaPlataforma()).filePath(QStringLiteral("libDaruma32.so")),
                         m_tmp.filePath(QStringLiteral("libDaruma32.so"))))
            return false;
        relogio(QDateTime(kDia1, QTime(8, 0)));
        m_dar = std::make_unique<BibliotecaDaruma>(m_tmp.path(), m_tmp.filePath(QStringLiteral("C")));
        m_driver.daruma = m_dar.get();
        a.ctx.driverECF = &m_driver;
        return m_dar->disponivel();
    }
    QString impresso() override {
        QFile f(m_tmp.filePath(QStringLiteral("Daruma32-bobina.txt")));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
    void relogio(const QDateTime& t) {
        QFile ini(m_tmp.filePath(QStringLiteral("Daruma32-ecf.ini")));
        if (!ini.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return;
        ini.write(
            QStringLiteral("[Identificacao]\nNumeroSerie=%1\nModelo=FS700\nMFAdicional=\nNumeroUsuario=1\n"
                           "[FormasPagamento]\nForma1=Dinheiro\nForma2=Cartao;1\n[Relogio]\nFixo=%2\n")
                .arg(Serie, t.toString(Qt::ISODate))
                .toUtf8());
    }

private:
    QTemporaryDir m_tmp;
    DriverECF m_driver;
    std::unique_ptr<BibliotecaDaruma> m_dar;
};

// The Yanco simulator on a pseudo-terminal, its 20-second windows on the link's own clock.
class YancoLoja : public Dispositivo {
public:
    static inline const QString Serie = QStringLiteral("YA0000000000000042");
    bool preparar(AmbienteTeste& a) override {
        if (!m_par.ok())
            return false;
        relogio(QDateTime(kDia1, QTime(8, 0)));
        m_sim = std::make_unique<pares::SimuladorYanco>(m_memoria.path());
        if (!m_sim->conectar(m_par.ladoSimulador()))
            return false;
        m_porta.tratadosPeloPar = [this] { return m_sim->bytesTratados(); };
        m_porta.enviadosPeloPar = [this] { return m_sim->bytesEnviados(); };
        m_porta.definirDispositivo(m_par.ladoPrograma());
        a.ctx.MSComm1 = &m_porta;
        a.g.SequenciaYanco = 10;
        return m_porta.conectar();
    }
    QString impresso() override { return QString::fromLatin1(m_sim->recebidos()); }
    void relogio(const QDateTime& t) {
        QFile ini(m_memoria.filePath(QStringLiteral("Yanco-ecf.ini")));
        if (ini.open(QIODevice::WriteOnly | QIODevice::Truncate))
            ini.write(QStringLiteral("[Identificacao]\nCaixa=2\n[Relogio]\nFixo=%1\n")
                          .arg(t.toString(Qt::ISODate))
                          .toUtf8());
    }
    ~YancoLoja() override {
        m_porta.desconectar();
        if (m_sim)
            m_sim->desconectar();
    }

private:
    pares::ParPty m_par;
    QTemporaryDir m_memoria;
    std::unique_ptr<pares::SimuladorYanco> m_sim;
    PortaTempoSimulado m_porta;
};

const QString kSerieNFCe = QStringLiteral("NFCE0001001");

// ---- a checkout of the shop: the sale screen's logic on its device, in network mode ----

class CaixaMes {
public:
    CaixaMes(BancoServidor& s, Livro& l, const char* tecnologia, std::unique_ptr<Dispositivo> d,
             const QString& numeroSerie, const QString& caixa)
        : servidor(s), livro(l), serie(numeroSerie), t(tecnologia, std::move(d)) {
        EstadoGlobal& g = t.a.g;
        g.NumeroSerieECF = numeroSerie;
        g.NumeroCaixaECF = caixa;
        g.ModoRede = true;
        g.IPServidor = QStringLiteral("127.0.0.1");
        g.ServidorBD = servidor.config();
        g.StatusServidor = 0;
        g.PermissaoCancelamento = 1;
        g.BaixaEstoqueAtiva = 1;
        g.PathDados = t.a.pasta.caminho();
        t.a.form2.Ado_Atualiza.apontar(servidor.fonte());
        t.a.form2.Ado_Atualiza1.apontar(servidor.fonte());
        t.tela.definirVisivel(true);
        t.a.form2.BD_Est.apontar(t.a.pasta.local());
        t.sincroniza = [this](Contexto& ctx) { Sintegra::Sincroniza_Rede(ctx, sonda); };
        cadastraProdutos(t.a.pasta.banco(), false);
        (void)t.a.form2.BD.abrir(QStringLiteral("SELECT * FROM PRODUTOS ORDER BY CODIGO"));
        // The subtotal adjustments' dialogs, typed as a cashier does: the amount in cents, OK.
        t.teclas.janelas.frmDescontoSubTotal = [this] { ajuste(TipoAjuste::DescontoSubTotal); };
        t.teclas.janelas.frmAcrescimoSubTotal = [this] { ajuste(TipoAjuste::AcrescimoSubTotal); };
    }

    EstadoGlobal& g() { return t.a.g; }
    QString textos() const { return t.a.msg.textos().join(QStringLiteral(" | ")); }

    void agora(const QDate& dia, const QTime& hora) { t.a.relogio.definir(QDateTime(dia, hora)); }

    void abre(const QDate& dia) { atual = CupomLivro{serie, dia, {}, 0, 0, false, {}, 0}; }
    // An item typed and Enter; the ledger takes it only when the screen did.
    bool vende(int codigo, int quantidade) {
        if (atual.serie.isEmpty())
            ADD_FAILURE() << "receipt not opened in the ledger";
        const int antes = g().QuantidadeItens;
        ::lumivo::teste::vende(t, codigo, QString::number(quantidade));
        if (g().QuantidadeItens != antes + 1) {
            ADD_FAILURE() << serie.toStdString() << " refused item " << codigo << ": "
                          << textos().toStdString();
            return false;
        }
        atual.itens << ItemLivro{codigo, quantidade, precoDe(codigo)};
        return true;
    }
    // E: the previous item.
    void cancelaUltimoItem() {
        t.a.msg.responder(Resposta::Sim);
        tecla(t, 'E');
        atual.itens.last().cancelado = true;
    }
    // I on the first line of item `n` (from 1) of the receipt on the screen.
    void cancelaItem(int n) {
        const QList<LinhaCupom> linhas = t.tela.lstCupom();
        for (int i = 0; i < linhas.size(); ++i)
            if (linhas[i].item == n) {
                t.tela.SelecionaLinhaCupom(i);
                break;
            }
        t.a.msg.responder(Resposta::Sim);
        tecla(t, 'I');
        atual.itens[n - 1].cancelado = true;
    }
    void desconto(qint64 centavos) {
        m_figura = centavos;
        int k = g().TeclaMenos;
        t.teclas.Form_KeyDown(k, 0);
        atual.desconto += centavos;
    }
    void acrescimo(qint64 centavos) {
        m_figura = centavos;
        int k = g().TeclaMais;
        t.teclas.Form_KeyDown(k, 0);
        atual.acrescimo += centavos;
    }
    // C: the receipt in progress.
    void cancelaCupom() {
        t.a.msg.responder(Resposta::Sim);
        tecla(t, 'C');
        atual.cancelado = true;
        livro.cupons << atual;
        atual = {};
    }
    // A payment key and the amount typed; the last one closes the receipt.
    void paga(int tecla, const QString& forma, qint64 centavos) {
        const qsizetype antes = livro.cupons.size();
        t.paga(tecla, QString::number(centavos));
        atual.pagamentos[forma] += centavos;
        qint64 pago = 0;
        for (const auto& [f, v] : atual.pagamentos)
            pago += v;
        if (pago >= atual.liquido()) {
            atual.troco = pago - atual.liquido();
            livro.cupons << atual;
            atual = {};
            EXPECT_EQ(g().QuantidadeItens, 0) << serie.toStdString() << " receipt " << antes + 1
                                              << " not closed: " << textos().toStdString();
        }
    }
    // Cash: the amount due and `troco` more, handed over.
    void dinheiro(qint64 troco = 0) {
        paga(g().TeclaF1, QStringLiteral("Dinheiro"), atual.liquido() + troco);
    }
    void cartao() { paga(g().TeclaF5, QStringLiteral("Cartao"), atual.liquido()); }

    // The items sold on the screen recorded as a pre-sale order by the finishing dialog's OK; the
    // order's number. The items are the ledger's once a receipt bills them.
    qint64 gravaPedido(const QList<std::pair<int, int>>& itens) {
        for (const auto& [codigo, quantidade] : itens)
            ::lumivo::teste::vende(t, codigo, QString::number(quantidade));
        std::optional<PedidoDAV> gravado;
        FinalizacaoDAV dialogo(t.a.ctx, telaPedido);
        dialogo.FinalizaDAV = [&gravado](Contexto& c, const DialogoDAV& d) {
            gravado = GravacaoDAV(c).GravaDAV(d);
            return gravado;
        };
        dialogo.Form_Load();
        EXPECT_TRUE(dialogo.Cmd_Ok_Click() && gravado) << textos().toStdString();
        EXPECT_EQ(g().QuantidadeItens, 0) << "the order leaves the screen clean";
        pedidos[gravado ? gravado->ID_Prevenda : 0] = itens;
        return gravado ? gravado->ID_Prevenda : 0;
    }
    // The order found by the order search and billed into the receipt in progress.
    void faturaPedido(qint64 pedido) {
        ConsultaPedido lista(t.a.ctx, telaPedido);
        lista.Form_Load();
        lista.Cmd_Pesquisar_Click();
        bool achou = false;
        for (int i = 0; i < lista.pedidos().size(); ++i)
            if (lista.pedidos()[i].ID_Prevenda == pedido) {
                lista.linhaAtual = i;
                achou = lista.Cmd_Confirmar_Click();
            }
        ASSERT_TRUE(achou) << "order " << pedido << " not billed: " << textos().toStdString();
        for (const auto& [codigo, quantidade] : pedidos[pedido])
            atual.itens << ItemLivro{codigo, quantidade, precoDe(codigo)};
        EXPECT_EQ(g().QuantidadeItens, atual.itens.size()) << "the order's items on the screen";
    }

    // The copy the change window's timer makes, and any the server missed.
    void copia() { Sintegra::Sincroniza_Rede(t.a.ctx, sonda); }

    BancoServidor& servidor;
    Livro& livro;
    QString serie;
    TerminalVenda t;
    SondaFixa sonda;
    CupomLivro atual;
    TelaVendaPedido telaPedido{t.a.ctx, t.tela, t.teclas};
    std::map<qint64, QList<std::pair<int, int>>> pedidos;

private:
    void ajuste(TipoAjuste tipo) {
        AjusteLogica l(t.a.ctx, t.tela, tipo);
        l.Form_Load();
        for (QChar k : QString::number(m_figura))
            (void)l.txtFigura_KeyPress(k, false);
        l.Command1_Click();
        EXPECT_TRUE(l.fechado()) << textos().toStdString();
    }
    qint64 m_figura = 0;
};

// ---- reading the files back ----

QByteArray lerArquivo(const QString& caminho) {
    QFile f(caminho);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The lines of a fixed-width file that start with `tipo`, without their line ends.
QList<QByteArray> registros(const QByteArray& arquivo, const char* tipo) {
    QList<QByteArray> r;
    for (QByteArray l : arquivo.split('\n')) {
        if (l.endsWith('\r'))
            l.chop(1);
        if (l.startsWith(tipo))
            r << l;
    }
    return r;
}

QByteArray semEad(const QByteArray& arquivo) {
    const qsizetype i = arquivo.lastIndexOf("\r\nEAD");
    return i < 0 ? arquivo : arquivo.left(i + 2);
}

// A field of a fixed-width line, 1-based as the layouts number them.
QByteArray campo(const QByteArray& l, int inicio, int largura) {
    return l.mid(inicio - 1, largura);
}
qint64 numero(const QByteArray& l, int inicio, int largura) {
    return campo(l, inicio, largura).trimmed().toLongLong();
}
// An EFD amount "12,34" or a quantity "1,000" in its smallest unit.
qint64 valorEfd(const QString& v, int casas) {
    return qRound64(v.trimmed().replace(u',', u'.').toDouble() * std::pow(10.0, casas));
}

std::string quantidades(const std::map<int, qint64>& m) {
    std::string s;
    for (const auto& [codigo, qd] : m)
        s += std::to_string(codigo) + "=" + std::to_string(qd) + " ";
    return s;
}

// ---- the shop ----

class LojaMes : public ::testing::Test {
protected:
    void SetUp() override {
        LUMIVO_EXIGE_SERVIDOR();
        LUMIVO_EXIGE_OPENSSL();
        ASSERT_TRUE(servidor.ok()) << servidor.erro().toStdString();
        ASSERT_TRUE(sefaz.ok()) << sefaz.erro().toStdString();
        empresa(servidor.banco(), true);
        cadastraProdutos(servidor.banco(), true);
        PAF::definirGeradorMovimentoECF(PAF::GeraMovimentoECFDiario);
        nfce::DefineImpressoraDanfce(nullptr);
        daruma = std::make_unique<CaixaMes>(servidor, livro, "DARUMA", std::make_unique<DarumaLoja>(),
                                            DarumaLoja::Serie, QStringLiteral("0001"));
        yanco = std::make_unique<CaixaMes>(servidor, livro, "YANCO", std::make_unique<YancoLoja>(),
                                           YancoLoja::Serie, QStringLiteral("0002"));
        nfce = std::make_unique<CaixaMes>(servidor, livro, "NFC-e", ::lumivo::teste::nfce(), kSerieNFCe,
                                          QStringLiteral("0003"));
        for (CaixaMes* c : caixas()) {
            ASSERT_TRUE(c->t.ok) << c->serie.toStdString();
            empresa(c->t.a.pasta.banco(), false);
            assinatura(c->t.a);
            ASSERT_FALSE(Funcoes_Genericas::LeEmitente(c->t.a.ctx)) << c->textos().toStdString();
        }
        registraImpressora(*daruma, "DARUMA", "FS700 L", "DR0911");
        ASSERT_NO_FATAL_FAILURE(registraImpressora(*yanco, "YANCO", "YANCO", "YA0001"));
        caixaNFCe();
    }
    void TearDown() override {
        PAF::definirGeradorMovimentoECF({});
        Funcoes_Genericas::DefineDialogoImpressao(nullptr);
        nfce::DefineImpressoraDanfce(nullptr);
    }

    QList<CaixaMes*> caixas() { return {daruma.get(), yanco.get(), nfce.get()}; }

    // The fiscal menu's steps around a period file: the server answers the ping, the shared
    // cursors stay where the test put them.
    static PAF::EtapasVendasPeriodo etapasPeriodo() {
        PAF::EtapasVendasPeriodo e;
        e.VerificaServidor = [](Contexto& ctx) { ctx.g->StatusServidor = 0; };
        e.ConectaBancos = [](Contexto&) {};
        return e;
    }

    // The company record: the server's master row, and each till's own row, as the installer
    // loads the shop's data.
    static void empresa(const QSqlDatabase& db, bool servidor) {
        const QString campos = QStringLiteral("CNPJ = '11222333000181', RS = 'MERCADINHO DEMONSTRACAO LTDA', "
                                              "Nome_Fantasia = 'MERCADINHO DEMONSTRACAO', "
                                              "End_Sint = 'RUA DAS FLORES', N_Sint = '100', Compl = '', "
                                              "Bairro = 'CENTRO', Cod_Mun = '3550308', "
                                              "Cidade = 'SAO PAULO', Cod_UF = '35', UF = 'SP', CEP = "
                                              "'01001000', Fone = '1133334444', FAX = '', "
                                              "Resp = 'RESPONSAVEL DEMONSTRACAO', IE = '111111111119'");
        if (servidor)
            executaSql(db, QStringLiteral("INSERT INTO Tb_Usuario (CNPJ) VALUES ('11222333000181')"));
        executaSql(db, QStringLiteral("UPDATE Tb_Usuario SET ") + campos);
    }

    // The EAD key pair and the program's identity the signed files carry.
    static void assinatura(AmbienteTeste& a) {
        a.g.ChavePublicaEAD = ead::chave().modulo;
        ASSERT_TRUE(a.cofre->gravar(QStringLiteral("ChavePrivadaEAD"), ead::chave().expoente));
        a.g.MD5Programa = QStringLiteral("0123456789ABCDEF0123456789ABCDEF");
        a.g.DesenvolvedorCNPJ = QStringLiteral("99888777000166");
        a.g.VersaoPAF = QStringLiteral("2026");
        a.g.NumeroLaudo = QStringLiteral("DEMONSTRACAO");
    }

    // The device row the installer registers for a printer, and the model the printer reports; a
    // serial printer's till and rate slots from the parameter reading the console's start-up runs.
    static void registraImpressora(CaixaMes& c, const char* marca, const char* modelo, const char* codigo) {
        EstadoGlobal& g = c.g();
        g.ModeloECF = QString::fromLatin1(modelo).section(u' ', 0, 0);
        g.MFAdicional = QString();
        g.NumeroUsuarioECF = QStringLiteral("1");
        g.CodigoNacionalECF = QString::fromLatin1(codigo);
        executaSql(
            c.t.a.pasta.banco(),
            QStringLiteral(
                "INSERT INTO Tb_ECF (CodNacECF, Marca, PORTACOM, Modelo, Serie_IF, CX, LJ, MF_Adicional, "
                "Tp_ECF, Usuario, CNPJ, nCOO, nNFCe) VALUES (?, ?, 1, ?, ?, ?, '0001', '', 'ECF-IF', '01', "
                "'11222333000181', 0, 0)"),
            {QString::fromLatin1(codigo), QString::fromLatin1(marca), QString::fromLatin1(modelo), c.serie,
             g.NumeroCaixaECF.right(3)});
        if (QLatin1String(marca) == QLatin1String("YANCO")) {
            ASSERT_TRUE(Funcoes_Genericas::LeParametrosYanco(c.t.a.ctx)) << c.textos().toStdString();
        }
    }

    // The NFC-e till: its certificate and the simulator's addresses, its device row as the
    // installer leaves it, the real emission and turn accumulation, the print dialog answered.
    void caixaNFCe() {
        EstadoGlobal& g = nfce->g();
        TerminalVenda& t = nfce->t;
        sefaz.escreveServidores(t.a.amb.pastaPrograma);
        emitenteNFCe(g);
        g.CodigoRegimeTributario = 1;
        g.ContadorCCF = 0;
        g.SubTotalCupom = Dinheiro();
        g.ValorPago = Dinheiro();
        g.ModeloECF = QStringLiteral("NFC-e");
        g.ModeloECFInformado = QStringLiteral("NFC-e");
        g.NumeroUsuarioECF = QStringLiteral("1");
        g.CertificadoTipo = QStringLiteral("0");
        g.CertificadoNome = sefaz.certificadoCliente();
        g.CertificadoPinCode = SimuladorSefaz::pinCliente();
        g.ImpressoraDANFe = QString();
        Funcoes_NFCe::Grava_Config_NFCe(t.a.ctx);
        Arq_INI::gravar(g.CaminhoNfceConfig, "NFCE", "IntervaloReciboMs", "1");
        Arq_INI::gravar(g.CaminhoNfceConfig, "NFCE", "TempoLimiteMs", "5000");
        Funcoes_NFCe::Carrega_Config_Componente(t.a.ctx);
        g.ComponenteNFCe->PastaEsquemas = pastaFontes() + QStringLiteral("/data/Esquemas");
        const QSqlDatabase db = t.a.pasta.banco();
        // The pseudo-device row of the fixture becomes the installer's one: first note 1.
        executaSql(db, QStringLiteral("DELETE FROM Tb_ECF"));
        executaSql(
            db,
            QStringLiteral(
                "INSERT INTO Tb_ECF (CodNacECF, Marca, PORTACOM, Modelo, Serie_IF, CX, LJ, MF_Adicional, "
                "Tp_ECF, Usuario, CNPJ, nCOO, nNFCe) VALUES ('990001', 'NFC-e', 1, 'NFC-e', ?, '003', "
                "'0001', '', 'NFC-e', '01', '11222333000181', 0, 0)"),
            {kSerieNFCe});
        executaSql(db, QStringLiteral(
                           "INSERT INTO Tb_Configuracao_NFCe (ID_Configuracao, Tipo_Emissao) VALUES (1, 0)"));
        const RotinasVenda proprias = RotinasVenda::padrao();
        t.emissao.Emite_NFCe = proprias.Emite_NFCe;
        t.emissao.AcumulaFinalizadoras = proprias.AcumulaFinalizadoras;
        impressao = std::make_shared<DialogoPdf>(t.a.pasta.caminho());
        Funcoes_Genericas::DefineDialogoImpressao(impressao);
    }

    // Each device's clock and the till's on one day and time.
    void relogio(CaixaMes& c, const QDate& dia, const QTime& hora) {
        c.agora(dia, hora);
        const QDateTime t(dia, hora);
        if (&c == daruma.get())
            static_cast<DarumaLoja&>(*c.t.disp).relogio(t);
        else if (&c == yanco.get())
            static_cast<YancoLoja&>(*c.t.disp).relogio(t);
    }

    void abreDia(CaixaMes& c, const QDate& dia) {
        relogio(c, dia, QTime(8, 0));
        c.g().DiaNaoIniciado = 1;
        EXPECT_EQ(CI::InicioDia(c.t.a.ctx, QStringLiteral("SUPERVISOR")), "OK")
            << c.serie.toStdString() << " " << c.textos().toStdString();
        c.t.a.msg.caixas.clear();
        relogio(c, dia, QTime(10, 0));
    }

    void reducaoZ(CaixaMes& c, const QDate& dia, const QTime& hora) {
        relogio(c, dia, hora);
        c.copia();
        EXPECT_EQ(CI::ReducaoZ(c.t.a.ctx), "OK") << c.serie.toStdString() << " " << c.textos().toStdString();
    }

    // The accountant, registered once through the fiscal menu's window on the Daruma terminal.
    void contador() {
        CadastroContador::Etapas e;
        e.VerificaServidor = [](Contexto& ctx) { ctx.g->StatusServidor = 0; };
        CadastroContador c(daruma->t.a.ctx, e);
        c.nome = QStringLiteral("JOSE CONTADOR");
        c.cpf = QStringLiteral("12345678909");
        c.crc = QStringLiteral("SP-123456/O-7");
        c.endereco = QStringLiteral("AV PAULISTA");
        c.numero = QStringLiteral("1000");
        c.bairro = QStringLiteral("BELA VISTA");
        c.codMunicipio = QStringLiteral("3550308");
        c.uf = QStringLiteral("SP");
        c.cep = QStringLiteral("01310100");
        c.fone = QStringLiteral("1132323232");
        c.fax = QStringLiteral("1132323233");
        c.email = QStringLiteral("jose@contab.com.br");
        ASSERT_TRUE(c.Command1_Click()) << daruma->textos().toStdString();
    }

    // A purchase NF-e with a 9-digit number, issued on the 15th and received on the 16th, through
    // the supplier, invoice and item windows' logic on the Daruma terminal: 10 of 7001 at 18 %,
    // 5 of 7003 exempt, 24 of 7004 with ICMS-ST. Returns the ICMS-ST the item window computed.
    qint64 compra() {
        AmbienteTeste& a = daruma->t.a;
        {
            CadastroFornecedor f(a.ctx);
            f.cnpj = kFornecedor;
            EXPECT_TRUE(f.Pesquisa_Dados());
            f.rs = QStringLiteral("DISTRIBUIDORA DE BEBIDAS LTDA");
            f.ie = QStringLiteral("110042490114");
            f.uf = QStringLiteral("SP");
            EXPECT_TRUE(f.Cmd_Gravar_Click()) << daruma->textos().toStdString();
        }
        NotaEntrada n(a.ctx, nullptr, &daruma->sonda);
        EXPECT_TRUE(n.Form_Activate()) << daruma->textos().toStdString();
        n.cnpj = kFornecedor;
        n.Msk_CNPJ_LostFocus();
        n.numero = kNumeroCompra;
        n.Txt_NF_LostFocus();
        n.dataEmissao = QStringLiteral("15122026");
        n.dataEntrada = QStringLiteral("16122026");
        n.cfop = QStringLiteral("1102");
        n.tipo = TipoNotaEntrada::Entrada;
        EXPECT_TRUE(n.Cmd_Grava_NF_Click()) << daruma->textos().toStdString();
        EXPECT_TRUE(n.Cmd_Produto_Click());
        ItemEntrada i(a.ctx, n);
        const auto item = [&](int codigo, const char* cst, const char* cfop, const char* qd, const char* unit,
                              const char* bc, const char* bcST) {
            i.codigo = QString::number(codigo);
            EXPECT_EQ(i.Cmd_Confirma_Prod_Click(), ItemEntrada::Busca::Achou)
                << daruma->textos().toStdString();
            i.codFornecedor = QString::number(codigo);
            i.ncm = QStringLiteral("22021000");
            i.qdEmbalagem = QStringLiteral("1,0000");
            i.cst = QLatin1String(cst);
            i.cfop = QLatin1String(cfop);
            i.qd = QLatin1String(qd);
            i.Txt_Qd_LostFocus();
            i.valorUnit = QLatin1String(unit);
            i.Txt_Val_Unit_LostFocus();
            i.nVenda = reais(precoDe(codigo));
            i.bcICMS = QLatin1String(bc);
            i.Txt_BC_ICMS_LostFocus();
            i.icms =
                QLatin1String(bc) == QLatin1String("0,00") ? QStringLiteral("0,00") : QStringLiteral("18,00");
            i.Txt_VL_ICMS_GotFocus();
            if (bcST) {
                i.bcST = QLatin1String(bcST);
                i.Txt_BC_ICMS_ST_LostFocus();
                i.icmsST = QStringLiteral("18,00");
                i.Txt_VL_ICMS_ST_GotFocus();
            }
            const qint64 st = dinheiroBrasil(i.vlST).value_or(Dinheiro()).emCentavos();
            EXPECT_TRUE(i.Cmd_Confirma_Venda_Click()) << daruma->textos().toStdString();
            livro.comprados[codigo] += QString::fromLatin1(qd).section(u',', 0, 0).toLongLong();
            return st;
        };
        item(7001, "000", "1102", "10,0000", "20,000000", "200,00", nullptr);
        item(7003, "040", "1102", "5,0000", "12,000000", "0,00", nullptr);
        const qint64 st = item(7004, "010", "1403", "24,0000", "6,500000", "156,00", "187,20");
        EXPECT_GT(st, 0) << "the item window computed no ICMS-ST";
        n.Cmd_Finalizar_Click();
        return st;
    }

    // A model-2 invoice of 2 of 7002 and 1 of 7003 on the 17th, through the invoice and item
    // windows' logic on the NFC-e terminal.
    void notaModelo2() {
        AmbienteTeste& a = nfce->t.a;
        NotaModelo2 n(a.ctx);
        ASSERT_TRUE(n.Form_Load()) << nfce->textos().toStdString();
        n.mostraItens = [&](ItemNotaModelo2& i) {
            for (const auto& [codigo, milesimos] : {std::pair{7002, "2000"}, std::pair{7003, "1000"}}) {
                i.Txt_Cod_Vestrak_Change(QString::number(codigo));
                i.Cmd_Confirma_Prod_Click();
                bool selecionada = true;
                for (const QChar c : QString::fromLatin1(milesimos)) {
                    i.Txt_Qd_Tecla(c, selecionada);
                    selecionada = false;
                }
                i.Txt_Qd_LostFocus();
                ASSERT_TRUE(i.ValidaDados() && i.GRAVA_DADOS()) << nfce->textos().toStdString();
                livro.notasModelo2[codigo] += QString::fromLatin1(milesimos).toLongLong() / 1000;
            }
        };
        n.Txt_NF = QStringLiteral("501");
        n.Msk_Data = QStringLiteral("17/12/2026");
        n.Cmb_UF = QStringLiteral("SP");
        n.Txt_Nome = QStringLiteral("CONSUMIDOR");
        n.Cmd_Grava_NF_Click();
        n.Cmd_Produto_Click();
        n.Cmd_Finalizar_Click();
        EXPECT_TRUE(nfce->t.a.msg.textos().contains(QStringLiteral("NF gravada com sucesso !")))
            << nfce->textos().toStdString();
    }

    // A withdrawal through the cash window's confirmation on the Daruma.
    void sangria(const QString& valor) {
        MovimentoCaixaLogica l(daruma->t.a.ctx, TipoMovimentoCaixa::Sangria);
        l.fechar = [] {};
        EXPECT_TRUE(l.cmdOK_Click(valor, QStringLiteral("COFRE"))) << daruma->textos().toStdString();
    }

    static inline const QString kFornecedor = QStringLiteral("04252011000110");
    static inline const QString kNumeroCompra = QStringLiteral("123456789");

    // One ordinary day of the three tills.
    void diaDeVendas(const QDate& dia) {
        for (CaixaMes* c : caixas())
            abreDia(*c, dia);

        // Daruma: a discount on the subtotal, cash with change; an item cancelled; a cancelled receipt.
        CaixaMes& d = *daruma;
        d.abre(dia);
        d.vende(7001, 1);
        d.vende(7002, 2);
        d.vende(7004, 1);
        d.desconto(500);
        d.dinheiro(812);
        d.abre(dia);
        d.vende(7003, 1);
        d.vende(7004, 3);
        d.vende(7002, 1);
        d.cancelaItem(2);
        d.dinheiro(361);
        d.abre(dia);
        d.vende(7001, 2);
        d.cancelaCupom();
        d.copia();

        // Yanco: an increase on the subtotal, exact cash; the previous item cancelled.
        CaixaMes& y = *yanco;
        y.abre(dia);
        y.vende(7002, 4);
        y.vende(7004, 1);
        y.acrescimo(100);
        y.dinheiro();
        y.abre(dia);
        y.vende(7003, 2);
        y.vende(7001, 1);
        y.cancelaUltimoItem();
        y.dinheiro(1420);
        y.copia();

        // NFC-e: a discount, card; cash with change and an item cancelled; a cancelled receipt.
        CaixaMes& n = *nfce;
        n.abre(dia);
        n.vende(7001, 1);
        n.vende(7004, 2);
        n.desconto(288);
        n.cartao();
        n.abre(dia);
        n.vende(7002, 3);
        n.vende(7003, 1);
        n.cancelaItem(1);
        n.dinheiro(210);
        n.abre(dia);
        n.vende(7004, 1);
        n.cancelaCupom();
        n.copia();
        for (CaixaMes* c : caixas())
            EXPECT_TRUE(c->atual.serie.isEmpty()) << c->serie.toStdString() << " left a receipt open";
    }

    BancoServidor servidor;
    SimuladorSefaz sefaz;
    Livro livro;
    std::unique_ptr<CaixaMes> daruma, yanco, nfce;
    std::shared_ptr<DialogoPdf> impressao; // the NFC-e till's print dialog, answered by PDF files
};

// The month, then one group of checks per table or file. The sums are the ledger's.
class MesLoja : public LojaMes {
protected:
    // Two days of the three tills; between them the purchase, a withdrawal, an order billed, a
    // model-2 invoice; a Z for each day, the Daruma's second one after midnight, then a sale of
    // its next day, which no Z closes before the files are written.
    void mes() {
        ASSERT_NO_FATAL_FAILURE(contador());
        diaDeVendas(kDia1);
        sangria(QStringLiteral("10,00"));
        compraTotal = 10 * 2000 + 5 * 1200 + 24 * 650 + compra();
        for (CaixaMes* c : caixas())
            reducaoZ(*c, kDia1, QTime(22, 0));
        diaDeVendas(kDia2);
        // An order recorded at the NFC-e till and billed there into a receipt paid in cash.
        CaixaMes& n = *nfce;
        const qint64 pedido = n.gravaPedido({{7001, 1}, {7003, 2}});
        n.abre(kDia2);
        n.faturaPedido(pedido);
        n.dinheiro(0);
        n.copia();
        notaModelo2();
        reducaoZ(*yanco, kDia2, QTime(22, 0));
        reducaoZ(*nfce, kDia2, QTime(22, 0));
        // The Daruma's second day is reduced the next morning, past midnight; that morning's day
        // is open for sales, and stays open.
        reducaoZ(*daruma, kDia3, QTime(0, 30));
        abreDia(*daruma, kDia3);
        CaixaMes& d = *daruma;
        d.abre(kDia3);
        if (d.vende(7001, 1))
            d.dinheiro(0);
        d.copia();
    }

    // What a device sold of a product on its two closed days.
    qint64 vendidosFechados(int codigo, const QString& serie) const {
        return livro.vendidos(codigo, serie, kDia1) + livro.vendidos(codigo, serie, kDia2);
    }
    // The same on both printers.
    qint64 vendidosImpressoras(int codigo) const {
        return vendidosFechados(codigo, daruma->serie) + vendidosFechados(codigo, yanco->serie);
    }

    // The "CANC" 60I lines a printer's day should have: its cancelled items and the items of its
    // cancelled receipts.
    int cancelamentos60I(const QString& serie, const QDate& dia) const {
        int n = 0;
        for (const CupomLivro& c : livro.cupons)
            if (c.serie == serie && c.dia == dia)
                for (const ItemLivro& i : c.itens)
                    n += c.cancelado || i.cancelado;
        return n;
    }
    // The same counted in a Sintegra file.
    static int cancelamentos60I(const QByteArray& arquivo, const QString& serie, const QDate& dia) {
        const QByteArray chave = dia.toString(QStringLiteral("yyyyMMdd")).toLatin1() +
                                 serie.leftJustified(20, u' ').left(20).toLatin1();
        int n = 0;
        for (const QByteArray& l : registros(arquivo, "60I"))
            n += campo(l, 4, 28) == chave && campo(l, 95, 4) == "CANC";
        return n;
    }

    // The server's receipts: each once, with its net total, its till and its number; the items
    // sold less those cancelled, every cancelled item kept with Status 1.
    void confereCupons() {
        const QSqlDatabase srv = servidor.banco();
        for (CaixaMes* c : caixas()) {
            SCOPED_TRACE(c->serie.toStdString());
            const auto linhas = linhasVenda(
                srv,
                QStringLiteral("SELECT * FROM Tb_Cupom WHERE S_Fiscal = ? AND Status = 0 ORDER BY Cod_Cupom"),
                {c->serie});
            QList<CupomLivro> validos;
            int cancelados = 0;
            for (const CupomLivro& l : livro.cupons)
                if (l.serie == c->serie)
                    l.cancelado ? (void)++cancelados : (void)(validos << l);
            if (linhas.size() != validos.size()) {
                ADD_FAILURE() << "Tb_Cupom valid receipts: " << linhas.size() << ", sold " << validos.size();
                continue;
            }
            for (int i = 0; i < validos.size(); ++i) {
                const QVariantMap& r = linhas[i];
                const CupomLivro& l = validos[i];
                const std::string onde = "Tb_Cupom COO " + r["COO"].toString().toStdString() + " ";
                EXPECT_EQ(r["DATA"].toDate(), l.dia) << onde << "Data";
                EXPECT_EQ(reais(centavosDe(r["VALOR_LIQUIDO"])).toStdString(),
                          reais(l.liquido()).toStdString())
                    << onde << "Valor_Liquido (items " << reais(l.bruto()).toStdString() << ", discount "
                    << reais(l.desconto).toStdString() << ", increase " << reais(l.acrescimo).toStdString()
                    << ")";
                if (l.desconto) {
                    EXPECT_EQ(reais(centavosDe(r["DESCONTO_ST"])).toStdString(),
                              reais(l.desconto).toStdString())
                        << onde << "Desconto_ST";
                }
                EXPECT_FALSE(r["CX"].toString().trimmed().isEmpty()) << onde << "CX empty";
                EXPECT_FALSE(r["MODELO"].toString().trimmed().isEmpty()) << onde << "Modelo empty";
                EXPECT_EQ(r["COO"].toString().size(), 6) << onde << "COO not in its six-digit form";
                EXPECT_EQ(r["USUARIO"].toString().toStdString(), "01")
                    << onde << "Usuario against the device row's";
                // Its payments: the receipt's number; printers keep the tender, NFC-e the amount
                // net of change.
                qint64 pago = 0;
                for (const QVariantMap& f :
                     linhasVenda(srv,
                                 QStringLiteral("SELECT COO, Valor FROM Tb_FinalizadoraXCupom "
                                                "WHERE S_Fiscal = ? AND CCF = ? AND Data = ?"),
                                 {c->serie, r["CCF"], r["DATA"]})) {
                    EXPECT_EQ(f["COO"].toLongLong(), r["COO"].toString().toLongLong())
                        << onde << "Tb_FinalizadoraXCupom COO";
                    pago += centavosDe(f["VALOR"]);
                }
                EXPECT_EQ(reais(pago).toStdString(),
                          reais(l.liquido() + (c == nfce.get() ? 0 : l.troco)).toStdString())
                    << onde << "Tb_FinalizadoraXCupom Valor";
                if (c == nfce.get()) {
                    // The stored number is the note's: nNF, positions 26-34 of the access key.
                    const QString chave = r["CHAVE_NFCE"].toString();
                    EXPECT_EQ(r["COO"].toString().toLongLong(), chave.mid(25, 9).toLongLong())
                        << onde << "COO against the note's number in key " << chave.toStdString();
                }
            }
            // A receipt cancelled before its note was issued is no document: NFC-e keeps none.
            if (c != nfce.get()) {
                EXPECT_EQ(
                    contaLinhas(
                        srv, QStringLiteral("Tb_Cupom WHERE Status = 1 AND S_Fiscal = '%1'").arg(c->serie)),
                    cancelados)
                    << "Tb_Cupom cancelled receipts";
            }
            std::map<int, qint64> esperado, obtido;
            int itensCancelados = 0;
            for (const CupomLivro& l : validos)
                for (const ItemLivro& i : l.itens)
                    i.cancelado ? (void)++itensCancelados : (void)(esperado[i.codigo] += i.quantidade);
            const QString itens =
                QStringLiteral("SELECT i.Cod_Produto, i.QD FROM Tb_ItemXCupom i JOIN Tb_Cupom c ON "
                               "c.Cod_Cupom = i.Cod_Cupom WHERE c.S_Fiscal = ? AND c.Status = 0 AND "
                               "i.Status = %1");
            for (const QVariantMap& r : linhasVenda(srv, itens.arg(0), {c->serie}))
                obtido[r["COD_PRODUTO"].toInt()] += qRound64(r["QD"].toDouble());
            EXPECT_EQ(quantidades(obtido), quantidades(esperado)) << "Tb_ItemXCupom units sold, Status 0";
            EXPECT_EQ(linhasVenda(srv, itens.arg(1), {c->serie}).size(), itensCancelados)
                << "Tb_ItemXCupom cancelled items kept with Status 1";
        }
    }

    // The printers' days on the server: one Z each for its movement day, its net sales those of
    // the receipts, its tax totals; the Daruma's opening floats and withdrawal as documents.
    void confereDias() {
        const QSqlDatabase srv = servidor.banco();
        for (CaixaMes* c : {daruma.get(), yanco.get()}) {
            SCOPED_TRACE(c->serie.toStdString());
            const auto z =
                linhasVenda(srv,
                            QStringLiteral("SELECT * FROM Tb_Z WHERE Serie_IF = ? AND COO_Fin IS NOT "
                                           "NULL ORDER BY Cod_Z"),
                            {c->serie});
            if (z.size() != 2) {
                ADD_FAILURE() << "Tb_Z closed days: " << z.size();
                continue;
            }
            for (int i = 0; i < 2; ++i) {
                const QDate dia = i == 0 ? kDia1 : kDia2;
                const std::string onde = "Tb_Z of " + dia.toString(Qt::ISODate).toStdString() + " ";
                EXPECT_EQ(z[i]["DATA_MOV"].toDate().toString(Qt::ISODate).toStdString(),
                          dia.toString(Qt::ISODate).toStdString())
                    << onde << "Data_Mov";
                EXPECT_EQ(reais(centavosDe(z[i]["VENDA_LIQUIDA"])).toStdString(),
                          reais(livro.liquido(c->serie, dia)).toStdString())
                    << onde << "Venda_Liquida";
                EXPECT_FALSE(z[i]["CX"].toString().isEmpty()) << onde << "CX empty";
                EXPECT_GT(contaLinhas(srv, QStringLiteral("Tb_60A WHERE Serie_IF = '%1' AND Data_Z = '%2'")
                                               .arg(c->serie, dia.toString(Qt::ISODate))),
                          0)
                    << onde << "no Tb_60A rows";
            }
        }
        const auto zDaruma =
            linhasVenda(srv, QStringLiteral("SELECT Data_Z FROM Tb_Z WHERE Serie_IF = ? AND Data_Mov = ?"),
                        {daruma->serie, kDia2});
        EXPECT_EQ(zDaruma.value(0)["DATA_Z"].toDate(), kDia3) << "Tb_Z Data_Z of the Z taken after midnight";
        // The closed days' cash movements: each its own row (02 float, 01 withdrawal) and the
        // printer's voucher (CN), the Daruma's opening floats of 5,00 as any other.
        const QString movimento =
            QStringLiteral("Tb_NFiscal WHERE N_Fiscal = '%1' AND Denominacao = '%2' AND "
                           "Data_Fim <= '2026-12-17'");
        EXPECT_EQ(contaLinhas(srv, movimento.arg(daruma->serie, QStringLiteral("02")) +
                                       QStringLiteral(" AND Valor = 5")),
                  2)
            << "Tb_NFiscal 02 rows of the Daruma's opening floats of 5,00";
        EXPECT_EQ(contaLinhas(srv, movimento.arg(daruma->serie, QStringLiteral("01")) +
                                       QStringLiteral(" AND Valor = 10")),
                  1)
            << "Tb_NFiscal 01 row of the withdrawal of 10,00";
        EXPECT_EQ(contaLinhas(srv, movimento.arg(daruma->serie, QStringLiteral("CN"))), 3)
            << "Tb_NFiscal CN vouchers: two opening floats and a withdrawal";
        // The NFC-e turns: one a day, numbered from its first note to its last.
        const auto turnos = linhasVenda(
            srv, QStringLiteral("SELECT * FROM Tb_Z WHERE Serie_IF = ? ORDER BY Cod_Z"), {nfce->serie});
        ASSERT_EQ(turnos.size(), 2) << "Tb_Z of the NFC-e turns";
        for (int i = 0; i < 2; ++i) {
            const QDate dia = i == 0 ? kDia1 : kDia2;
            QList<qint64> notas;
            for (const QVariantMap& r :
                 linhasVenda(srv,
                             QStringLiteral("SELECT Chave_NFCe FROM Tb_Cupom WHERE S_Fiscal = ? "
                                            "AND Data = ? AND Chave_NFCe IS NOT NULL"),
                             {nfce->serie, dia}))
                notas << r["CHAVE_NFCE"].toString().mid(25, 9).toLongLong();
            std::sort(notas.begin(), notas.end());
            const std::string onde =
                "Tb_Z of the NFC-e turn of " + dia.toString(Qt::ISODate).toStdString() + " ";
            EXPECT_EQ(turnos[i]["COO_INI"].toString().toLongLong(), notas.value(0))
                << onde << "COO_INI: its first note";
            EXPECT_EQ(turnos[i]["COO_FIN"].toString().toLongLong(), notas.value(notas.size() - 1))
                << onde << "COO_Fin: its last note";
        }
    }

    // The purchase as stored: the entry date, the total with its ICMS-ST.
    void confereCompra() {
        const auto nota =
            linhasVenda(daruma->t.a.pasta.banco(), QStringLiteral("SELECT * FROM Tb_Entrada WHERE NF = ?"),
                        {kNumeroCompra.toLongLong()});
        ASSERT_EQ(nota.size(), 1) << "Tb_Entrada of the purchase";
        EXPECT_EQ(reais(centavosDe(nota[0]["VALOR_NF"])).toStdString(), reais(compraTotal).toStdString())
            << "Tb_Entrada Valor_NF: products + ICMS-ST";
        EXPECT_EQ(nota[0]["DATA_ENTRADA"].toDate(), kDia1) << "Tb_Entrada Data_Entrada";
    }

    // Each day's Movimento por ECF of the Daruma: laid out and signed, one model throughout, its
    // receipts' net totals, its cancelled items flagged, the opening float.
    void confereMovimentos() {
        const QStringList nomes = QDir(daruma->t.a.pasta.caminho())
                                      .entryList({QStringLiteral("DR0911*.TXT")}, QDir::Files, QDir::Name);
        EXPECT_EQ(nomes, (QStringList{QStringLiteral("DR0911BR00000012345616122026.TXT"),
                                      QStringLiteral("DR0911BR00000012345617122026.TXT")}));
        for (const QString& nome : nomes) {
            SCOPED_TRACE(nome.toStdString());
            const QByteArray arquivo = lerArquivo(daruma->t.a.pasta.arquivo(nome));
            EXPECT_EQ(leiauteR::conferirLeiaute(arquivo), "");
            EXPECT_EQ(ead::conferirAssinatura(arquivo, ead::chave()), "");
            const QDate dia = QDate::fromString(nome.right(12).left(8), QStringLiteral("ddMMyyyy"));
            const QByteArray modelo = campo(registros(arquivo, "R01").value(0), 52, 20);
            for (const char* r : {"R02", "R03", "R04", "R05", "R06"}) {
                QSet<QByteArray> outros;
                for (const QByteArray& l : registros(arquivo, r))
                    if (campo(l, 25, 20) != modelo)
                        outros.insert(campo(l, 25, 20));
                EXPECT_TRUE(outros.isEmpty())
                    << r << " names model \"" << outros.values().value(0).toStdString() << "\", R01 \""
                    << modelo.toStdString() << "\"";
            }
            qint64 liquido = 0;
            QSet<QByteArray> cancelados;
            for (const QByteArray& l : registros(arquivo, "R04")) {
                if (campo(l, 123, 1) == "S")
                    cancelados.insert(campo(l, 53, 6));
                else
                    liquido += numero(l, 109, 14);
            }
            EXPECT_EQ(reais(liquido).toStdString(), reais(livro.liquido(daruma->serie, dia)).toStdString())
                << "R04 net totals of the valid receipts";
            int itensCancelados = 0, r05 = 0;
            for (const CupomLivro& c : livro.validos(daruma->serie, dia))
                for (const ItemLivro& i : c.itens)
                    itensCancelados += i.cancelado;
            for (const QByteArray& l : registros(arquivo, "R05"))
                r05 += campo(l, 231, 1) == "S" && !cancelados.contains(campo(l, 47, 6));
            EXPECT_EQ(r05, itensCancelados) << "R05 items of valid receipts with the cancellation flag";
            // The day's non-fiscal vouchers: the opening float, and on the first day the withdrawal.
            int vales = 0;
            for (const QByteArray& l : registros(arquivo, "R06"))
                vales += campo(l, 69, 2) == "CN";
            EXPECT_EQ(vales, dia == kDia1 ? 2 : 1) << "R06 CN: the opening float and the withdrawals";
        }
    }

    // The month's Sintegra file, written on the Daruma terminal from the sources it decides.
    void confereSintegra() {
        Contexto& ctx = daruma->t.a.ctx;
        daruma->agora(QDate(2027, 1, 5), QTime(9, 0));
        auto origem = ArquivoFiscal::origemPeriodo(ctx);
        ASSERT_TRUE(origem.origem.has_value()) << origem.erro.toStdString();
        Sintegra::OpcoesSintegra o;
        o.registro54 = o.registro60I = o.registro61 = o.registro74 = true;
        auto escritores = Sintegra::escritoresSintegra();
        const auto r = Sintegra::geraArquivoSintegra(ctx, {QDate(2026, 12, 1), QDate(2026, 12, 31)}, o,
                                                     *origem.origem, escritores);
        ASSERT_TRUE(r.gerado) << r.erro.toStdString();
        const QByteArray arquivo = lerArquivo(r.caminho);
        EXPECT_EQ(sintegra::conferirSintegra(arquivo), "");
        // Each printer's day once, its products those sold less those cancelled.
        for (CaixaMes* c : {daruma.get(), yanco.get()})
            for (const QDate& dia : {kDia1, kDia2}) {
                const QByteArray chave = dia.toString(QStringLiteral("yyyyMMdd")).toLatin1() +
                                         c->serie.leftJustified(20, u' ').left(20).toLatin1();
                int mestres = 0;
                for (const QByteArray& l : registros(arquivo, "60M"))
                    mestres += campo(l, 4, 28) == chave;
                EXPECT_EQ(mestres, 1) << "60M of " << chave.toStdString();
                std::map<int, qint64> obtido, esperado;
                for (const QByteArray& l : registros(arquivo, "60D"))
                    if (campo(l, 4, 28) == chave)
                        obtido[static_cast<int>(numero(l, 32, 14))] += numero(l, 46, 13);
                for (const ProdutoLoja& p : kProdutos)
                    if (const qint64 v = livro.vendidos(p.codigo, c->serie, dia))
                        esperado[p.codigo] = v * 1000;
                EXPECT_EQ(quantidades(obtido), quantidades(esperado)) << "60D of " << chave.toStdString();
                EXPECT_EQ(cancelamentos60I(arquivo, c->serie, dia), cancelamentos60I(c->serie, dia))
                    << "60I CANC lines of " << chave.toStdString();
            }
        // The purchase: the entry date, per line total = base + exempt + other, the lines adding
        // to the invoice's total with its ICMS-ST.
        qint64 total50 = 0;
        for (const QByteArray& l : registros(arquivo, "50")) {
            if (campo(l, 3, 14) != kFornecedor.toLatin1())
                continue;
            EXPECT_EQ(campo(l, 31, 8).toStdString(), "20261216") << "50 date: the receipt date\n"
                                                                 << l.toStdString();
            EXPECT_EQ(campo(l, 46, 6).toStdString(), "456789") << "50 number: its last 6 digits";
            EXPECT_EQ(numero(l, 57, 13), numero(l, 70, 13) + numero(l, 96, 13) + numero(l, 109, 13))
                << "50 total against base + exempt + other\n"
                << l.toStdString();
            total50 += numero(l, 57, 13);
        }
        EXPECT_EQ(reais(total50).toStdString(), reais(compraTotal).toStdString())
            << "50 totals against the invoice's products + ICMS-ST";
        // The month's summaries: 60R of the printers' sales, 61R of the model-2 invoice; the
        // inventory at the month's end.
        EXPECT_FALSE(registros(arquivo, "61").isEmpty()) << "61 of the model-2 invoice";
        std::map<int, qint64> r60, r61, r74, e60, e61, e74;
        for (const QByteArray& l : registros(arquivo, "60R"))
            r60[static_cast<int>(numero(l, 10, 14))] += numero(l, 24, 13);
        for (const QByteArray& l : registros(arquivo, "61R"))
            r61[static_cast<int>(numero(l, 10, 14))] += numero(l, 24, 13);
        for (const QByteArray& l : registros(arquivo, "74"))
            r74[static_cast<int>(numero(l, 11, 14))] += numero(l, 25, 13);
        for (const ProdutoLoja& p : kProdutos) {
            if (const qint64 v = vendidosImpressoras(p.codigo))
                e60[p.codigo] = v * 1000;
            if (livro.notasModelo2.count(p.codigo))
                e61[p.codigo] = livro.notasModelo2.at(p.codigo) * 1000;
            e74[p.codigo] = livro.estoque(p.codigo) * 1000;
        }
        EXPECT_EQ(quantidades(r60), quantidades(e60)) << "60R: the printers' sales of the month";
        EXPECT_EQ(quantidades(r61), quantidades(e61)) << "61R: the model-2 invoices of the month";
        EXPECT_EQ(quantidades(r74), quantidades(e74)) << "74: opening + bought - sold - model-2 invoices";
    }

    // The Convênio 57/95 period file of the two days, through the period dialog's logic.
    void conferePeriodo() {
        daruma->t.a.msg.caixas.clear();
        Frm_VendaPeriodoLogica::Etapas e;
        e.vendas = etapasPeriodo();
        e.ConectaBancos = [](Contexto&) {};
        Frm_VendaPeriodoLogica periodo(daruma->t.a.ctx, e);
        periodo.layout = Frm_VendaPeriodoLogica::Layout::Convenio57_95;
        EXPECT_TRUE(periodo.valida_dados(QStringLiteral("16122026"), QStringLiteral("17122026")));
        const PAF::ResultadoVendasPeriodo r = periodo.ultimoResultado();
        ASSERT_TRUE(r.gerado) << daruma->textos().toStdString();
        const QByteArray arquivo = lerArquivo(r.caminho);
        EXPECT_EQ(sintegra::conferirSintegra(semEad(arquivo)), "");
        EXPECT_EQ(ead::conferirAssinatura(arquivo, ead::chave()), "");
        std::map<int, qint64> r60, e60;
        for (const QByteArray& l : registros(arquivo, "60R"))
            r60[static_cast<int>(numero(l, 10, 14))] += numero(l, 24, 13);
        for (const ProdutoLoja& p : kProdutos)
            if (const qint64 v = vendidosImpressoras(p.codigo))
                e60[p.codigo] = v * 1000;
        EXPECT_EQ(quantidades(r60), quantidades(e60)) << "60R: the printers' closed days only";
        for (CaixaMes* c : {daruma.get(), yanco.get()})
            for (const QDate& dia : {kDia1, kDia2})
                EXPECT_EQ(cancelamentos60I(arquivo, c->serie, dia), cancelamentos60I(c->serie, dia))
                    << "60I CANC lines of " << c->serie.toStdString() << " on "
                    << dia.toString(Qt::ISODate).toStdString();
    }

    // The COTEP period file of the Daruma terminal's own device, through the period dialog.
    void confereCotep() {
        Contexto& ctx = daruma->t.a.ctx;
        daruma->t.a.msg.caixas.clear();
        PAF::EtapasCotep etapas;
        static_cast<PAF::EtapasVendasPeriodo&>(etapas) = etapasPeriodo();
        PAF::ResultadoVendasPeriodo r;
        PAF::definirVendasPeriodoAtoCotepe([&](Contexto& c, const QDate& inicio, const QDate& fim,
                                              const std::optional<ArquivoFiscal::ResultadoOrigem>& origem) {
            etapas.origem = origem;
            r = PAF::Vendas_Periodo_Ato_Cotepe_09_08(c, inicio, fim, etapas);
        });
        Frm_VendaPeriodoLogica::Etapas e;
        e.vendas = etapas;
        e.ConectaBancos = [](Contexto&) {};
        Frm_VendaPeriodoLogica periodo(ctx, e);
        periodo.layout = Frm_VendaPeriodoLogica::Layout::AtoCotepe09_08;
        EXPECT_TRUE(periodo.valida_dados(QStringLiteral("16122026"), QStringLiteral("17122026")));
        PAF::definirVendasPeriodoAtoCotepe({});
        ASSERT_TRUE(r.gerado) << daruma->textos().toStdString();
        const auto efd = efd::verificaEfd(lerArquivo(r.caminho));
        EXPECT_TRUE(efd.ok()) << efd.relatorio();
        EXPECT_EQ(efd.doTipo(QStringLiteral("0005")).at(0).value(1).toStdString(), "MERCADINHO DEMONSTRACAO")
            << "0005 FANTASIA";
        EXPECT_EQ(efd.doTipo(QStringLiteral("C400")).size(), 1u) << "C400: the terminal's own device once";
        EXPECT_EQ(efd.doTipo(QStringLiteral("C405")).size(), 2u) << "C405: each of its closed days once";
        // Its receipts: the valid ones with their net totals, the cancelled ones as COD_SIT 02.
        int canceladas = 0, validas = 0, esperadas = 0;
        qint64 vlDoc = 0, liquido = 0;
        for (const QStringList& c : efd.doTipo(QStringLiteral("C460"))) {
            if (c.value(2) == QLatin1String("02")) {
                ++canceladas;
            } else {
                ++validas;
                vlDoc += valorEfd(c.value(5), 2);
            }
        }
        for (const QDate& dia : {kDia1, kDia2}) {
            esperadas += static_cast<int>(livro.validos(daruma->serie, dia).size());
            liquido += livro.liquido(daruma->serie, dia);
        }
        EXPECT_EQ(validas, esperadas) << "C460 valid receipts";
        EXPECT_EQ(canceladas, 2) << "C460 COD_SIT 02 of the cancelled receipts";
        EXPECT_EQ(reais(vlDoc).toStdString(), reais(liquido).toStdString())
            << "C460 VL_DOC of the valid receipts";
        // Its items: those sold less those cancelled, each with its product's CFOP.
        std::map<int, qint64> c470, esperado;
        for (const QStringList& c : efd.doTipo(QStringLiteral("C470"))) {
            const int codigo = c.value(1).toInt();
            c470[codigo] += valorEfd(c.value(2), 3) - valorEfd(c.value(3), 3);
            for (const ProdutoLoja& p : kProdutos)
                if (codigo == p.codigo) {
                    EXPECT_EQ(c.value(7).toStdString(), p.cfop) << "C470 CFOP of product " << p.codigo;
                }
        }
        for (const ProdutoLoja& p : kProdutos)
            if (const qint64 v = vendidosFechados(p.codigo, daruma->serie))
                esperado[p.codigo] = v * 1000;
        EXPECT_EQ(quantidades(c470), quantidades(esperado)) << "C470 QTD - QTD_CANC";
        // The purchase received in the period, and the inventory.
        const auto c100 = efd.doTipo(QStringLiteral("C100"));
        const auto compraC100 = std::find_if(
            c100.begin(), c100.end(), [](const QStringList& c) { return c.value(7) == kNumeroCompra; });
        if (compraC100 == c100.end()) {
            ADD_FAILURE() << "no C100 of the purchase " << kNumeroCompra.toStdString()
                          << " received on 16/12/2026 (issued on 15/12/2026)";
        } else {
            EXPECT_EQ(compraC100->value(9).toStdString(), "15122026") << "C100 DT_DOC: the issue date";
            EXPECT_EQ(compraC100->value(10).toStdString(), "16122026") << "C100 DT_E_S: the entry date";
            EXPECT_EQ(reais(valorEfd(compraC100->value(11), 2)).toStdString(),
                      reais(compraTotal).toStdString())
                << "C100 VL_DOC: products + ICMS-ST";
        }
        std::map<int, qint64> h010, e010;
        for (const QStringList& h : efd.doTipo(QStringLiteral("H010")))
            h010[h.value(1).toInt()] += valorEfd(h.value(3), 3);
        for (const ProdutoLoja& p : kProdutos)
            e010[p.codigo] = livro.estoque(p.codigo) * 1000;
        EXPECT_EQ(quantidades(h010), quantidades(e010))
            << "H010 QTD: opening + bought - sold - model-2 invoices";
    }

    // Each printer's payment-means report as it printed it: the money each form took over the
    // period, the change given back (an NFC-e till prints none).
    void confereMeiosPagamento() {
        static const QRegularExpression linha(
            QStringLiteral("([A-Za-z][A-Za-z' ]*?) +R\\$ ([0-9.]+,[0-9]{2})"));
        for (CaixaMes* c : {daruma.get(), yanco.get()}) {
            SCOPED_TRACE(c->serie.toStdString());
            const qsizetype antes = c->t.disp->impresso().size();
            PAF::Imprime_Meios_Pagamento(c->t.a.ctx, kDia1, kDia2);
            const QString impresso = c->t.disp->impresso().mid(antes);
            const qsizetype total = impresso.lastIndexOf(QStringLiteral("TOTAL DO PERIODO"));
            std::map<QString, qint64> obtido, esperado;
            for (auto m = linha.globalMatch(total < 0 ? QString() : impresso.mid(total)); m.hasNext();) {
                const auto r = m.next();
                if (const qint64 v = dinheiroBrasil(r.captured(2)).value_or(Dinheiro()).emCentavos())
                    obtido[r.captured(1).trimmed().toUpper()] += v;
            }
            for (const CupomLivro& l : livro.cupons)
                if (l.serie == c->serie && !l.cancelado && l.dia <= kDia2)
                    for (const auto& [forma, v] : l.pagamentos)
                        esperado[forma.toUpper()] += v - (forma == QLatin1String("Dinheiro") ? l.troco : 0);
            std::string o, e;
            for (const auto& [f, v] : obtido)
                o += f.toStdString() + "=" + reais(v).toStdString() + " ";
            for (const auto& [f, v] : esperado)
                e += f.toStdString() + "=" + reais(v).toStdString() + " ";
            EXPECT_EQ(o, e) << "payment-means report, total of the period per form: "
                            << c->textos().toStdString();
        }
    }

    qint64 compraTotal = 0; // the purchase invoice: products + ICMS-ST, in cents
};

TEST_F(MesLoja, LivrosFecham) {
    ASSERT_NO_FATAL_FAILURE(mes());
    confereCupons();
    confereDias();
    confereCompra();
    confereMovimentos();
    confereSintegra();
    conferePeriodo();
    confereCotep();
    confereMeiosPagamento();
}

} // namespace
} // namespace lumivo::teste
