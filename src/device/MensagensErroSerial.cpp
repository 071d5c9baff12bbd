/*
 * Turns the reply codes of the Yanco and NCR serial printers into Portuguese messages for the
 * operator. Two constant tables pair each code, kept as text, with its message, and one linear
 * search serves both. The brand in g.TecnologiaECF selects the table, because the same code can
 * mean different things on the two printers. A numeric code is first turned into text and then
 * takes the same path. An unknown code or another brand gives an empty string, so callers can tell
 * that there is no message. The tables can also be read whole through read-only spans.
 */
#include "device/MensagensErroSerial.h"

#include "base/Variaveis_Globais.h"

#include <array>

namespace lumivo::Funcoes_Genericas {

namespace {

// Codes are matched as exact text, leading zero included: "09" finds its row, "9" does not. The
// size in the type must follow the number of rows: too many rows do not compile, while too few
// leave blank entries at the end. The messages contain accented letters and are decoded as UTF-8
// when read.
constexpr std::array<MensagemErroSerial, 44> kYanco{{
    {"00", "OK"},
    {"09", "Total diário diferente de zero"},
    {"10", "Sem papel"},
    {"16", "Comandoenviado pelo PC inválido."},
    {"17", "Falha na inicialização"},
    {"18", "Jumper de intervenção aberto"},
    {"19", "Jumper OP1 aberto"},
    {"20", "Preço Total Incorreto"},
    {"30", "Total da operação igual a zero"},
    {"31", "Função não permitida após totalização"},
    {"32", "Função não permitida sem totalização"},
    {"34", "Situação tributária inválida"},
    {"35", "Campo numérico inválido"},
    {"36", "Números não permitidos neste campo"},
    {"37", "Mensagem inválida"},
    {"38", "Tamanho Máximo do Valor Inválido"},
    {"39", "Campo deve conter no mínimo um caractere"},
    {"40", "Função inexistente"},
    {"41", "Função não permitida sem início da Operação Fiscal"},
    {"42", "Função não permitida sem início da Operação Não Fiscal"},
    {"43", "Função não permitida durante Operação Fiscal ou Não Fiscal"},
    {"44", "Função não permitida sem início do Dia"},
    {"45", "Função não permitida sem status de intervenção ou durante operação Fiscal ou Não Fiscal"},
    {"46", "Função não permitida com status de intervenção"},
    {"47", "Função não permitida após o Início do Dia"},
    {"48", "Não são permitidos mais comentários"},
    {"49", "Não é permitido o Início do Dia após Redução Z"},
    {"50", "Necessita Redução Z"},
    {"51", "Hora / Data Inválida"},
    {"52", "Data menor que a da Memória Fiscal"},
    {"53", "Última função não permite a execução deste comando"},
    {"54", "Cupom aberto mas não finalizado"},
    {"55", "Função não permitida sem abertura de Relatório X ou Z"},
    {"56", "É permitido apenas quatro validações"},
    {"57", "Tempo esgotado para este comando"},
    {"62", "Memória Fiscal Esgotada"},
    {"63", "Memória Fiscal não disponível ou erro de leitura/gravação"},
    {"64", "Equipamento necessita Intervenção Técnica"},
    {"65", "Palavra de uso exclusivo do firmware fiscal"},
    {"67", "Leitura de Memória Fiscal chegou ao fim"},
    {"68", "Memória Fiscal não está esgotada"},
    {"69", "Impressora de cheque não está pronta"},
    {"70", "Impossível cancelar item"},
    {"71", "Excedido limite de cupons não fiscais vinculados"},
}};

// Covers 32 to 95 without a gap, plus "-1" for a printer that does not answer. Success is "61"
// here, not "00" as for Yanco, and shared numbers differ in meaning: "35" is an incomplete
// initialisation here but an invalid numeric field there. A code must therefore be looked up in
// the table of the printer that sent it.
constexpr std::array<MensagemErroSerial, 65> kNCR{{
    {"32", "Reservado para uso futuro"},
    {"33", "Hora/Data não inicializadas"},
    {"34", "Fim do Papel"},
    {"35", "Inicialização incompleta"},
    {"36", "Números não permitidos neste campo"},
    {"37", "Função não permitida sem início da operação Fiscal"},
    {"38", "Valor de venda maior que o permitido"},
    {"39", "Time-out na comunicação com a Impressora"},
    {"40", "Impressão abortada pelo usuário"},
    {"41", "Memória Fiscal Esgotada"},
    {"42", "Não há reduções no intervalo pedido"},
    {"43", "Tamanho Máximo do Valor Inválido"},
    {"44", "DSR desabilitado na transmissão do Impressora"},
    {"45", "Sem papel na Autenticação"},
    {"46", "DSR desabilitado na transmissão para o PC"},
    {"47", "Data menor que a da Memória Fiscal"},
    {"48", "Caracter inválido na tabela de Tributações Reservadas"},
    {"49", "Tabela de Totalizadores Reservados não inicializada"},
    {"50", "Tabela de Tributações Válidas não inicializada"},
    {"51", "Função não permitida após o Início do Dia"},
    {"52", "Constantes não inicializadas"},
    {"53", "CGC, Inscrição Estadual e Inscrição Municipal lnão inicializadas"},
    {"54", "Identificação da Moeda não inicializada"},
    {"55", "Número de dígitos do valor não inicializado"},
    {"56", "Tabela de Alíquotas não inicializada"},
    {"57", "Não é permitido o Reinicio do Dia após Redução Z"},
    {"58", "Pagamento excedeu o total de venda"},
    {"59", "Função Não Permitida sem Forma de Pagamento"},
    {"60", "Queda de energir durante execução do comando"},
    {"61", "OK"},
    {"62", "Impressora Não Inicializada"},
    {"63", "Cheque Não Impresso Neste Modelo"},
    {"64", "Reservado para uso futuro"},
    {"65", "Função não permitida após totalização"},
    {"66", "Desconto sem venda ou não permitido nesta condição"},
    {"67", "Valor do desconto de item maior ou igual ao valor do item"},
    {"68", "Cancelamento sem venda ou não permitido nesta condição"},
    {"69", "Valor do cancelamento diferente do valor apurado"},
    {"70", "Mais de um desconto aplicado. Venda não pode ser cancelada."},
    {"71", "Cancelamento de desconto sem desconto aplicado"},
    {"72", "Total da operação igual a zero"},
    {"73", "Valor dodesconto em subtotal maior ou igualao valor da venda"},
    {"74", "Venda de produto com valor iguala zero"},
    {"75", "Valor total informado diferente do valor apurado"},
    {"76", "Não são permitidos mais comentários"},
    {"77", "Função não permitida sem início de operação Fiscal ou Não Fiscal"},
    {"78", "Não há cupom para autenticar"},
    {"79", "Função não permitida sem totalização"},
    {"80", "Memória fiscal não disponível"},
    {"81", "Mensagem inválida"},
    {"82", "Equipamento necessida Intervenção Técnica"},
    {"83", "Não há mais espaço para esta alteração na EPRON"},
    {"84", "Função não permitida sem status de intervenção"},
    {"85", "Campo numérico inválido"},
    {"86", "Função inexistente"},
    {"87", "Função não permitida sem início do dia"},
    {"88", "Hora/Data inválida"},
    {"89", "Função não permitida durante operação Fiscal ou Não Fiscal"},
    {"90", "Função não permitida com status de intervenção"},
    {"91", "Descrição dos Totalizadores dos comprovantes não fiscais não inicializada"},
    {"92", "Necessita Redução Z"},
    {"93", "Palavra de uso exclusivo do firmware fiscal"},
    {"94", "Situação tributária inválida"},
    {"95", "Valor Total do Item Diferente do Apurado"},
    {"-1", "Impressora não responde. (Desligada ou Cabo serial desconectado)"},
}};

// Returns a pointer into the table itself, not a copy. It stays valid because both tables last as
// long as the program. If a code were listed twice, the first row would win.
const MensagemErroSerial* procurar(std::span<const MensagemErroSerial> tabela, const QString& codigo) {
    for (const auto& linha : tabela)
        if (codigo == QLatin1String(linha.codigo))
            return &linha;
    // No row has this code. Both callers test for null before reading the message.
    return nullptr;
}

} // namespace

// The span only views the constant table: nothing is copied and the caller has nothing to free.
std::span<const MensagemErroSerial> TabelaErrosYanco() { return kYanco; }
std::span<const MensagemErroSerial> TabelaErrosNCR() { return kNCR; }

// The brand is compared exactly, case included. Yanco messages get their code in front, so "57"
// gives "(57)Tempo esgotado para este comando", while NCR messages come back bare: "62" gives
// "Impressora Não Inicializada".
QString MensagemErroImpressora(const EstadoGlobal& g, const QString& codigo) {
    if (g.TecnologiaECF == QLatin1String("YANCO")) {
        const auto* linha = procurar(kYanco, codigo);
        if (!linha)
            return {};
        const QString mensagem = QString::fromUtf8(linha->mensagem);
        // The length separates success from errors: "OK" is the only Yanco text of two characters,
        // so "00" returns plain "OK" and the longer texts receive the code prefix. A new message
        // of one or two characters would lose its prefix.
        if (mensagem.size() > 2)
            return QLatin1Char('(') + codigo + QLatin1Char(')') + mensagem;
        return mensagem;
    }
    if (g.TecnologiaECF == QLatin1String("NCR")) {
        const auto* linha = procurar(kNCR, codigo);
        // Success needs no special case here, since no prefix is added: "61" simply returns "OK".
        return linha ? QString::fromUtf8(linha->mensagem) : QString();
    }
    return {};
}

// The number is written in decimal without padding, so 57 is looked up as "57" and -1 as "-1", the
// NCR row for a printer that does not respond.
QString MensagemErroImpressora(const EstadoGlobal& g, int codigo) {
    return MensagemErroImpressora(g, QString::number(codigo));
}

} // namespace lumivo::Funcoes_Genericas
