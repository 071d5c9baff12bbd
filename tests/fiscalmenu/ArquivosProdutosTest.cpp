// The signed stock (E1, E2, E9) and product-table (P1, P2, P9) files: golden files computed by
// hand from the layouts, byte for byte up to the EAD line, which the openssl command line
// verifies; every line checked by a reader written from the layouts; the products read from a
// fresh if.db (stand-alone) or the test server (network mode), the rates from the Bematech and
// Daruma library stand-ins; and the failures that must leave no file and an earlier one intact.
#include "fiscalmenu/ArquivosProdutos.h"

#include "base/AbreArquivo.h"
#include "base/Exato.h"
#include "base/Mod_ICMP.h"
#include "device/ImpressoraBiblioteca.h"
#include "fiscalmenu/ChaveEadTeste.h"
#include "fiscalmenu/MenuFiscal.h"
#include "products/RepositorioProdutos.h"
#include "salerecord/Estoque_Servidor.h"
#include "support/VendaTeste.h"

namespace {

using namespace lumivo;
using namespace lumivo::teste;
using namespace lumivo::teste::ead;

const QByteArray kEstoqueLocal =
    "E111222333000181123456789110                SUPERMERCADO SAO JOAO LTDA                        \r\n"
    "E21122233300018100000000000007ARROZ TIPO 1 5KG                                  UN    00000125020261216\r\n"
    "E21122233300018100000000000123BISCOITO RECHEADO SABOR CHOCOLATE COM AVELA PACOTEPCT   00000000020261216\r\n"
    "E21122233300018100000000000150AGUA MINERAL SEM GAS 500ML                        GFA   00000000020261216\r\n"
    "E21122233300018100000000000200SERVICO DE ENTREGA                                SV    00000000020261216\r\n"
    "E21122233300018100000000000300SACOLA                                                  00000000020261216\r\n"
    "E911222333000181123456789110  000005\r\n";

// The server lists only the products with a stock row, each with its own stock (PRODUTOS.QD).
const QByteArray kEstoqueServidor =
    "E111222333000181123456789110                SUPERMERCADO SAO JOAO LTDA                        \r\n"
    "E21122233300018100000000000007ARROZ TIPO 1 5KG                                  UN    00001115020261216\r\n"
    "E21122233300018100000000000123BISCOITO RECHEADO SABOR CHOCOLATE COM AVELA PACOTEPCT   00000960020261216\r\n"
    "E21122233300018100000000000150AGUA MINERAL SEM GAS 500ML                        GFA   00000990020261216\r\n"
    "E911222333000181123456789110  000003\r\n";

const QByteArray kProdutos =
    "P111222333000181123456789110                SUPERMERCADO SAO JOAO LTDA                        \r\n"
    "P21122233300018100000000000007ARROZ TIPO 1 5KG                                  UN    ATT1800000000001250\r\n"
    "P21122233300018100000000000123BISCOITO RECHEADO SABOR CHOCOLATE COM AVELA PACOTEPCT   TPF0000000000000399\r\n"
    "P21122233300018100000000000150AGUA MINERAL SEM GAS 500ML                        GFA   ATI0000000000000150\r\n"
    "P21122233300018100000000000200SERVICO DE ENTREGA                                SV    TTS1800000000001000\r\n"
    "P21122233300018100000000000300SACOLA                                                    N0000000000000000\r\n"
    "P911222333000181123456789110  000005\r\n";

QByteArray semEadProdutos(const QByteArray& arquivo) {
    const qsizetype i = arquivo.lastIndexOf("\r\nEAD");
    return i < 0 ? arquivo : arquivo.left(i + 2);
}

// What the layouts say of each line, read independently of the writer: the record's length,
// digits in the numeric fields, the same CNPJ everywhere, the trailer's count of detail lines,
// header first and trailer last. Empty when the file conforms.
std::string conferirLeiauteProdutos(const QByteArray& arquivo, char letra) {
    struct Campo {
        int inicio, largura;
    };
    const QByteArray h = QByteArray(1, letra) + '1', d = QByteArray(1, letra) + '2', t = QByteArray(1, letra) + '9';
    const int larguraDetalhe = letra == 'E' ? 103 : 105;
    const QList<Campo> numericosDetalhe =
        letra == 'E' ? QList<Campo>{{3, 14}, {17, 14}, {87, 9}, {96, 8}} : QList<Campo>{{3, 14}, {17, 14}, {90, 4}, {94, 12}};
    const auto digitos = [](const QByteArray& l, Campo c) {
        const QByteArray s = l.mid(c.inicio - 1, c.largura);
        return s.size() == c.largura && std::all_of(s.begin(), s.end(), [](char x) { return x >= '0' && x <= '9'; });
    };
    QList<QByteArray> linhas = semEadProdutos(arquivo).split('\n');
    if (linhas.isEmpty() || !linhas.last().isEmpty())
        return "sem CR LF no fim";
    linhas.removeLast();
    int detalhes = 0;
    for (qsizetype i = 0; i < linhas.size(); ++i) {
        QByteArray l = linhas[i];
        if (!l.endsWith('\r'))
            return "linha " + std::to_string(i + 1) + " sem CR";
        l.chop(1);
        const QByteArray tipo = l.left(2);
        const std::string onde = "linha " + std::to_string(i + 1) + " (" + tipo.toStdString() + "): ";
        if ((i == 0) != (tipo == h) || (i + 1 == linhas.size()) != (tipo == t))
            return onde + "fora de ordem";
        if (l.mid(2, 14) != linhas[0].mid(2, 14))
            return onde + "CNPJ diferente do cabeçalho";
        if (tipo == h) {
            if (l.size() != 94 || !digitos(l, {3, 14}) || l.mid(30, 14) != QByteArray(14, ' '))
                return onde + "cabeçalho fora do leiaute";
        } else if (tipo == d) {
            ++detalhes;
            if (l.size() != larguraDetalhe)
                return onde + "largura " + std::to_string(l.size());
            for (const Campo& c : numericosDetalhe)
                if (!digitos(l, c))
                    return onde + "campo numérico na posição " + std::to_string(c.inicio);
            if (letra == 'P' && !QByteArray("TSFIN").contains(l.at(88)))
                return onde + "situação tributária " + std::string(1, l.at(88));
        } else if (tipo == t) {
            if (l.size() != 36 || !digitos(l, {31, 6}))
                return onde + "rodapé fora do leiaute";
            if (l.mid(30, 6).toInt() != detalhes)
                return onde + "conta " + l.mid(30, 6).toStdString() + " e há " + std::to_string(detalhes);
        } else {
            return onde + "registro desconhecido";
        }
    }
    return {};
}

class AbreArquivoProdutosRegistro : public AbreArquivo {
public:
    void abrir(const QString& caminho) override { abertos << caminho; }
    QStringList abertos;
};

// The server's echo as the test wants it: answered or silent.
class SondaProdutos : public Mod_ICMP::Sonda {
public:
    explicit SondaProdutos(qint32 status) : m_status(status) {}
    bool iniciar() override { return true; }
    qint32 ping(const QString&, Mod_ICMP::RespostaEco& r) override {
        r.status = m_status;
        return m_status;
    }
    void finalizar() override {}

private:
    qint32 m_status;
};

struct ProdutoFixo {
    qint64 codigo;
    const char* descricao;
    QVariant un, iat, ippt;
    const char* st;
    const char* tpSt;
    QVariant preco, qd;
};

QVariant nulo() { return {}; }

// The fixture's five products as the product editor records them: a taxed one, a 60-character
// description under tax substitution with a negative stock, an exempt one with 0.004 in stock,
// a service (ISS) with an accent in its description, and one left without unit, marks, price
// and stock.
const QList<ProdutoFixo>& produtosFixos() {
    static const QList<ProdutoFixo> p{
        {7, "ARROZ TIPO 1 5KG", "UN", "A", "T", "03", "ICMS", "12.50", "12.500"},
        {123, "BISCOITO RECHEADO SABOR CHOCOLATE COM AVELA PACOTE 140G CX12", "PCT", "T", "P", "14", "ICMS", "3.99",
         "-3.000"},
        {150, "AGUA MINERAL SEM GAS 500ML", "GFA", "A", "T", "15", "ICMS", "1.50", "0.004"},
        {200, "SERVIÇO DE ENTREGA", "SV", "T", "T", "03", "ISSQN", "10.00", "0.000"},
        {300, "SACOLA", nulo(), nulo(), nulo(), "16", "ICMS", nulo(), nulo()},
    };
    return p;
}

void gravaProdutos(const QSqlDatabase& db, const QVariant& qdComum = {},
                   const QList<ProdutoFixo>& produtos = produtosFixos()) {
    for (const ProdutoFixo& p : produtos) {
        QVariantMap c{{QStringLiteral("CODIGO"), p.codigo},
                      {QStringLiteral("DESCRICAO"), QString::fromUtf8(p.descricao)},
                      {QStringLiteral("ST"), QLatin1String(p.st)},
                      {QStringLiteral("Tp_ST"), QLatin1String(p.tpSt)}};
        const auto com = [&c](const char* nome, const QVariant& v) {
            if (!v.isNull())
                c.insert(QLatin1String(nome), v);
        };
        com("UN", p.un);
        com("IAT", p.iat);
        com("IPPT", p.ippt);
        com("PRECO", p.preco);
        com("QD", qdComum.isNull() ? p.qd : qdComum);
        ErroBanco e;
        ASSERT_TRUE(Produtos::InsereProduto(db, c, &e)) << e.descricao.toStdString();
    }
}

class ArquivosProdutos : public ImpressoraBiblioteca {
protected:
    ArquivosProdutos() : ImpressoraBiblioteca(true) {}
    void SetUp() override {
        ImpressoraBiblioteca::SetUp();
        // Slot 3 at 18 %, the one the taxed products name; slot 7 and above not programmed.
        configurar(QStringLiteral("2026-12-16T10:00:00"),
                   QStringLiteral("[Aliquotas]\nAliquota1=T0700\nAliquota2=T1200\nAliquota3=T1800\nAliquota4=S0500\n"));
        const ChaveEad& k = chave();
        a.g.ChavePublicaEAD = k.modulo;
        ASSERT_TRUE(a.cofre->gravar(QStringLiteral("ChavePrivadaEAD"), k.expoente));
        a.g.EmitenteCNPJ = QStringLiteral("11.222.333/0001-81");
        a.g.EmitenteIE = QStringLiteral("123.456.789.110");
        a.g.EmitenteRazaoSocial = QStringLiteral("SUPERMERCADO SÃO JOÃO LTDA");
        a.g.IPServidor = QStringLiteral("127.0.0.1");
        a.ctx.abreArquivo = &abridor;
        usarBematech();
    }

    QString estoque() const { return PAF::ArquivoEstoque(a.ctx); }
    QString tabela() const { return PAF::ArquivoTabelaProdutos(a.ctx); }
    // The text files of the program folder and the hidden ones (temporary files), for "nothing
    // else was left".
    QStringList arquivosPasta() const {
        QStringList l;
        for (const QFileInfo& fi : QDir(a.pasta.caminho()).entryInfoList(QDir::Files | QDir::Hidden))
            if (fi.fileName().startsWith(u'.') || fi.fileName().endsWith(QStringLiteral(".txt"), Qt::CaseInsensitive))
                l << fi.fileName();
        l.sort();
        return l;
    }

    AbreArquivoProdutosRegistro abridor;
    SondaProdutos responde{Mod_ICMP::IP_SUCCESS};
    SondaProdutos calado{Mod_ICMP::IP_REQ_TIMED_OUT};
};

TEST_F(ArquivosProdutos, LocaisBatemComODouradoAssinadosESemTocarNoEstadoCompartilhado) {
    gravaProdutos(a.pasta.banco());
    a.g.StatusST1 = 77;
    a.g.DataECF = QStringLiteral("15/12/2026");
    a.form2.BD_Est.apontar(FonteDados::local(QStringLiteral("/outra")));
    Frm_MenuFiscalLogica menu(a.ctx);
    menu.sonda = &responde;
    QList<bool> banner;
    menu.aoMudar = [&] { banner << menu.aguardando(); };
    menu.Command9_Click();
    menu.Command8_Click();
    EXPECT_EQ(banner, QList<bool>({true, false, true, false}));
    EXPECT_FALSE(menu.habilitado(QStringLiteral("Command7")) || menu.habilitado(QStringLiteral("Command12")));
    EXPECT_TRUE(menu.habilitado(QStringLiteral("Command8")) && menu.habilitado(QStringLiteral("Command9")));

    const QByteArray e = lerArquivo(estoque()), p = lerArquivo(tabela());
    EXPECT_EQ(semEadProdutos(e).toStdString(), kEstoqueLocal.toStdString());
    EXPECT_EQ(semEadProdutos(p).toStdString(), kProdutos.toStdString());
    EXPECT_EQ(conferirAssinatura(e, chave()), "");
    EXPECT_EQ(conferirAssinatura(p, chave()), "");
    EXPECT_EQ(conferirLeiauteProdutos(e, 'E'), "");
    EXPECT_EQ(conferirLeiauteProdutos(p, 'P'), "");
    EXPECT_EQ(a.msg.caixas,
              (QList<Caixa>{{"Atenção", "Arquivo Gerado com Sucesso!\r\n" + estoque(), Icone::Informacao, Botoes::Ok, 1},
                            {"Atenção", "Arquivo Gerado com Sucesso!\r\n" + tabela(), Icone::Informacao, Botoes::Ok, 1}}));
    EXPECT_EQ(abridor.abertos, (QStringList{estoque(), tabela()}));
    EXPECT_EQ(arquivosPasta(), (QStringList{QStringLiteral("Estoque.TXT"), QStringLiteral("Produtos.TXT")}));
    EXPECT_EQ(a.g.StatusST1, 77);
    EXPECT_EQ(a.g.DataECF, QStringLiteral("15/12/2026"));
    EXPECT_EQ(a.form2.BD_Est.fonte(), FonteDados::local(QStringLiteral("/outra")));
}

TEST_F(ArquivosProdutos, ServidorComEstoqueDoTbEstoqueETaxasDaDaruma) {
    LUMIVO_EXIGE_SERVIDOR();
    BancoServidor srv;
    ASSERT_TRUE(srv.ok()) << srv.erro().toStdString();
    // The server's products hold their stock (99 each); the copy of the sales moves it, and the
    // sale-time stock beside it: the file takes the product's own.
    gravaProdutos(srv.banco(), QStringLiteral("99.000"));
    for (auto [codigo, milionesimos] : {std::pair<qint64, qint64>{7, 12'500'000}, {123, -3'000'000}, {150, 4'000}})
        ASSERT_TRUE(Sintegra::MoveEstoque(srv.banco(), codigo, milionesimos, std::nullopt));
    a.g.ModoRede = true;
    a.g.ServidorBD = srv.config();
    usarDaruma();
    PAF::Gera_Arquivo_Estoque(a.ctx, responde);
    PAF::Gera_Tabela_Produtos(a.ctx, responde);
    EXPECT_EQ(a.g.ValoresAliquotasECF[3], QStringLiteral("1800")) << "the Daruma form of 18 %";
    const QByteArray e = lerArquivo(estoque()), p = lerArquivo(tabela());
    EXPECT_EQ(semEadProdutos(e).toStdString(), kEstoqueServidor.toStdString());
    EXPECT_EQ(semEadProdutos(p).toStdString(), kProdutos.toStdString());
    EXPECT_EQ(conferirAssinatura(e, chave()), "");
    EXPECT_EQ(conferirAssinatura(p, chave()), "");
    EXPECT_EQ(conferirLeiauteProdutos(e, 'E'), "");
    EXPECT_EQ(conferirLeiauteProdutos(p, 'P'), "");
    EXPECT_EQ(a.msg.textos().size(), 2) << a.msg.textos().join(" | ").toStdString();
}

// Each failure leaves the earlier files as they were and nothing new in the folder.
TEST_F(ArquivosProdutos, FalhasNaoDeixamArquivoEPreservamOAnterior) {
    struct Caso {
        const char* nome;
        std::function<void(AmbienteTeste&)> prepara;
        bool estoqueFalha;
        Caixa caixa; // the last box shown
    };
    const QString titulo = QStringLiteral("Lumivo");
    const QList<Caso> casos{
        {"servidor calado",
         [](AmbienteTeste& t) { t.g.ModoRede = true; },
         true,
         {titulo, "PDV Sem Comunicação com Servidor Banco de Dados!", Icone::Critico, Botoes::Ok, 1}},
        {"tabela vazia",
         [](AmbienteTeste& t) { executaSql(t.pasta.banco(), QStringLiteral("DELETE FROM PRODUTOS")); },
         true,
         {titulo, "Tabela Cadastro de Produtos sem Registro!", Icone::Critico, Botoes::Ok, 1}},
        {"assinatura recusada",
         [](AmbienteTeste& t) { ASSERT_TRUE(t.cofre->gravar(QStringLiteral("ChavePrivadaEAD"), chave(1).expoente)); },
         true,
         {"Atenção", "Erro de execução!", Icone::Informacao, Botoes::Ok, 1}},
        {"alíquota não programada",
         [](AmbienteTeste& t) { executaSql(t.pasta.banco(), QStringLiteral("UPDATE PRODUTOS SET ST = '07' WHERE CODIGO = 200")); },
         false,
         {titulo, "Produto 200 - SERVIÇO DE ENTREGA: Alíquota Não Cadastrada na Impressora Fiscal! (alíquota 07)",
          Icone::Critico, Botoes::Ok, 1}},
        {"situação sem alíquota",
         [](AmbienteTeste& t) { executaSql(t.pasta.banco(), QStringLiteral("UPDATE PRODUTOS SET ST = '17' WHERE CODIGO = 7")); },
         false,
         {titulo,
          "Produto 7 - ARROZ TIPO 1 5KG: a situação tributária \"17\" não indica uma alíquota de 1 a 16 da impressora fiscal!",
          Icone::Critico, Botoes::Ok, 1}},
        {"valor que não cabe",
         [](AmbienteTeste& t) {
             executaSql(t.pasta.banco(), QStringLiteral("UPDATE PRODUTOS SET QD = 10000000, PRECO = 10000000000 WHERE CODIGO = 7"));
         },
         true,
         {titulo, "Registro P2, campo valor unitario: valor \"10000000000,00\" não cabe em 12 posições.", Icone::Critico,
          Botoes::Ok, 1}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        executaSql(a.pasta.banco(), QStringLiteral("DELETE FROM PRODUTOS"));
        gravaProdutos(a.pasta.banco());
        ASSERT_TRUE(a.cofre->gravar(QStringLiteral("ChavePrivadaEAD"), chave().expoente));
        a.g.ModoRede = false;
        gravarArquivo(estoque(), "ESTOQUE ANTERIOR\r\n");
        gravarArquivo(tabela(), "TABELA ANTERIOR\r\n");
        c.prepara(a);
        a.msg.caixas.clear();
        abridor.abertos.clear();
        PAF::Gera_Arquivo_Estoque(a.ctx, calado);
        const QList<Caixa> doEstoque = a.msg.caixas;
        a.msg.caixas.clear();
        PAF::Gera_Tabela_Produtos(a.ctx, calado);
        ASSERT_FALSE(a.msg.caixas.isEmpty());
        EXPECT_EQ(a.msg.caixas.last(), c.caixa) << a.msg.textos().join(" | ").toStdString();
        EXPECT_EQ(lerArquivo(tabela()), "TABELA ANTERIOR\r\n");
        if (c.estoqueFalha) {
            EXPECT_EQ(doEstoque.size(), 1);
            EXPECT_EQ(lerArquivo(estoque()), "ESTOQUE ANTERIOR\r\n");
            EXPECT_TRUE(abridor.abertos.isEmpty());
        } else {
            EXPECT_EQ(abridor.abertos, QStringList{estoque()}) << "the stock file has no tax column";
        }
        EXPECT_EQ(arquivosPasta(), (QStringList{QStringLiteral("Estoque.TXT"), QStringLiteral("Produtos.TXT")}))
            << "no temporary file left";
    }
}

// Empty when both files are the same; else their first different line, each as it stands
// (large files: no whole-text diff).
std::string primeiraDiferenca(const QByteArray& a, const QByteArray& b) {
    const QList<QByteArray> la = a.split('\n'), lb = b.split('\n');
    for (qsizetype i = 0; i < std::max(la.size(), lb.size()); ++i) {
        const QByteArray x = la.value(i, "<fim>"), y = lb.value(i, "<fim>");
        if (x != y)
            return "linha " + std::to_string(i + 1) + ":\n" + x.toStdString() + "\n" + y.toStdString();
    }
    return {};
}

// The direct reading (SQLite's own statement, the server's cursor in batches) and Qt's rows give
// the same files byte for byte, signature included, while the rows switch between the line built
// in place and the writer's: texts the writer folds or marks at a control character, the widest
// code, an ST with a blank, the same ST under ICMS and ISSQN, half a hundredth of stock; on the
// server across several of the cursor's batches.
TEST_F(ArquivosProdutos, LeituraDiretaEPelaQtDaoOMesmoArquivo) {
    const QList<ProdutoFixo> extras{
        {99'999'999'999'999, "DESCRICAO\tCOM TAB", "KG", "A", "T", " 4", "ICMS", "0.01", "2.000"},
        {402, "PANO DE PRATO", "UN", "A", "T", "04", "ICMS", "0.99", "0.005"},
        {400, "CAFE TORRADO E MOIDO EXTRA FORTE EMBALAGEM A VACUO 500G ÇÃ", "PCT", "A", "T", "14", "ICMS",
         "15.90", "7.000"},
        {401, "CAIXA\x7F", "CX", "A", "T", "03", "ISSQN", "2.00", "1.000"},
    };
    // Both files by the direct road, then by Qt's.
    const auto gera = [&](const PAF::FonteProdutos& fonte) {
        QList<QByteArray> arquivos;
        for (bool direta : {true, false}) {
            PAF::FonteProdutos f = fonte;
            f.leituraDireta = direta;
            for (const auto& r : {PAF::gravaArquivoEstoque(a.ctx, f), PAF::gravaTabelaProdutos(a.ctx, f)})
                EXPECT_EQ(r.fim, PAF::FimArquivoProdutos::Gerado) << r.erro.toStdString();
            arquivos << lerArquivo(estoque()) + lerArquivo(tabela());
        }
        return arquivos;
    };
    const QByteArray esperadas = "E21122233300018199999999999999DESCRICAO?COM TAB                            "
                                 "     KG    00000020020261216\r\n"
                                 "P21122233300018199999999999999DESCRICAO?COM TAB                            "
                                 "     KG    ATT0500000000000001\r\n"
                                 "E21122233300018100000000000401CAIXA?                                       "
                                 "     CX    00000010020261216\r\n"
                                 "P21122233300018100000000000401CAIXA?                                       "
                                 "     CX    ATS1800000000000200\r\n"
                                 "E21122233300018100000000000402PANO DE PRATO                                "
                                 "     UN    00000000120261216\r\n"
                                 "P21122233300018100000000000402PANO DE PRATO                                "
                                 "     UN    ATT0500000000000099\r\n";
    {
        SCOPED_TRACE("local");
        gravaProdutos(a.pasta.banco());
        gravaProdutos(a.pasta.banco(), {}, extras);
        const auto arquivos = gera({FonteDados::local(a.pasta.caminho()), false});
        EXPECT_EQ(primeiraDiferenca(arquivos[0], arquivos[1]), "");
        for (const QByteArray& linha : esperadas.split('\n'))
            EXPECT_TRUE(arquivos[0].contains(linha)) << linha.toStdString();
        EXPECT_EQ(conferirLeiauteProdutos(lerArquivo(estoque()), 'E'), "");
        EXPECT_EQ(conferirLeiauteProdutos(lerArquivo(tabela()), 'P'), "");
    }
    if (!servidorDeTeste())
        GTEST_SKIP() << "sem servidor de teste: só a leitura local";
    SCOPED_TRACE("servidor");
    BancoServidor srv;
    ASSERT_TRUE(srv.ok()) << srv.erro().toStdString();
    // Registered with none; the movements below give each product its stock.
    gravaProdutos(srv.banco(), QStringLiteral("0"));
    gravaProdutos(srv.banco(), QStringLiteral("0"), extras);
    for (const ProdutoFixo& p : produtosFixos() + extras) {
        if (!p.qd.isNull()) {
            ASSERT_TRUE(Sintegra::MoveEstoque(srv.banco(), p.codigo,
                                              Exato::ler(p.qd.toString(), 6).value_or(0), std::nullopt));
        }
    }
    // The products below the widest code, 6,000 times over with codes of their own.
    for (const char* sql : {"INSERT INTO PRODUTOS (CODIGO, DESCRICAO, UN, IAT, IPPT, ST, Tp_ST, PRECO, QD) "
                            "SELECT CODIGO + 1000 * s.i, DESCRICAO, UN, IAT, IPPT, ST, Tp_ST, PRECO, QD "
                            "FROM PRODUTOS, generate_series(1, 6000) AS s(i) WHERE CODIGO < 1000",
                            "INSERT INTO Tb_Estoque (Codigo, QD) SELECT Codigo + 1000 * s.i, QD "
                            "FROM Tb_Estoque, generate_series(1, 6000) AS s(i) WHERE Codigo < 1000"})
        executaSql(srv.banco(), QString::fromLatin1(sql));
    const auto arquivos = gera({FonteDados::doServidor(srv.config()), true});
    EXPECT_EQ(primeiraDiferenca(arquivos[0], arquivos[1]), "");
    for (const QByteArray& linha : esperadas.split('\n'))
        EXPECT_TRUE(arquivos[0].contains(linha)) << linha.toStdString();
    EXPECT_EQ(conferirLeiauteProdutos(lerArquivo(estoque()), 'E'), "");
    EXPECT_EQ(conferirLeiauteProdutos(lerArquivo(tabela()), 'P'), "");
    EXPECT_TRUE(lerArquivo(tabela()).contains("P911222333000181123456789110  048009\r\n"));
}

// An IE of "ISENTO" keeps its letters in the header and trailer, as R01 writes it (the layout's
// field is alphanumeric); punctuation goes.
TEST_F(ArquivosProdutos, IeIsentoComoNoR01) {
    gravaProdutos(a.pasta.banco());
    a.g.EmitenteIE = QStringLiteral("ISENTO");
    PAF::Gera_Arquivo_Estoque(a.ctx, responde);
    PAF::Gera_Tabela_Produtos(a.ctx, responde);
    for (const QString& arquivo : {estoque(), tabela()}) {
        const QByteArray texto = lerArquivo(arquivo);
        const char letra = texto.at(0);
        EXPECT_EQ(conferirLeiauteProdutos(texto, letra), "");
        for (const QByteArray& l : texto.split('\n')) {
            if (l.size() > 2 && (l.at(1) == '1' || l.at(1) == '9')) {
                EXPECT_EQ(l.mid(16, 14), "ISENTO        ") << l.toStdString();
            }
        }
    }
}

// An earlier file of another letter case is the one the new file replaces.
TEST_F(ArquivosProdutos, ArquivoAnteriorEmOutraCaixaESubstituido) {
    gravaProdutos(a.pasta.banco());
    gravarArquivo(a.pasta.arquivo(QStringLiteral("estoque.txt")), "ANTERIOR\r\n");
    PAF::Gera_Arquivo_Estoque(a.ctx, responde);
    EXPECT_EQ(arquivosPasta(), QStringList{QStringLiteral("estoque.txt")});
    EXPECT_EQ(semEadProdutos(lerArquivo(a.pasta.arquivo(QStringLiteral("estoque.txt")))).toStdString(),
              kEstoqueLocal.toStdString());
}

TEST(TaxaQuatroDigitos, FormasDoDriver) {
    const QList<std::pair<QString, std::optional<QString>>> casos{
        {QStringLiteral("18,00"), QStringLiteral("1800")}, {QStringLiteral("7,00"), QStringLiteral("0700")},
        {QStringLiteral("1800"), QStringLiteral("1800")},  {QStringLiteral("0700"), QStringLiteral("0700")},
        {QStringLiteral("0,00"), std::nullopt},           {QStringLiteral("0000"), std::nullopt},
        {QString(), std::nullopt},                        {QStringLiteral("ÿÿÿÿ"), std::nullopt},
    };
    for (const auto& [entrada, saida] : casos)
        EXPECT_EQ(PAF::taxaQuatroDigitos(entrada), saida) << entrada.toStdString();
}

} // namespace
