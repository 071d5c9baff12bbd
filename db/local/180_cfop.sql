-- Operation codes (CFOP) of the sales an NFC-e admits, with their official descriptions. The
-- close of an NFC-e takes the description of its CFOP from here as the nature of the operation;
-- nothing in the program writes this table.

CREATE TABLE Tb_CFOP (
    CFOP VARCHAR(4) NOT NULL PRIMARY KEY,
    Campo2 VARCHAR(255)
);

INSERT INTO Tb_CFOP (CFOP, Campo2) VALUES
    ('5101', 'Venda de produção do estabelecimento'),
    ('5102', 'Venda de mercadoria adquirida ou recebida de terceiros'),
    ('5103', 'Venda de produção do estabelecimento, efetuada fora do estabelecimento'),
    ('5104', 'Venda de mercadoria adquirida ou recebida de terceiros, efetuada fora do estabelecimento'),
    ('5115', 'Venda de mercadoria adquirida ou recebida de terceiros, recebida anteriormente em consignação mercantil'),
    ('5405', 'Venda de mercadoria adquirida ou recebida de terceiros em operação com mercadoria sujeita ao regime de substituição tributária, na condição de contribuinte substituído'),
    ('5656', 'Venda de combustível ou lubrificante adquirido ou recebido de terceiros, destinado a consumidor ou usuário final'),
    ('5667', 'Venda de combustível ou lubrificante a consumidor ou usuário final estabelecido em outra unidade da Federação'),
    ('5933', 'Prestação de serviço tributado pelo ISSQN');
