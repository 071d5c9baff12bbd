-- States and municipalities of the customer's address, read only: the sale's customer
-- identification lists them and takes the codes the NFC-e recipient needs from them. Nome_UF is
-- the two-letter abbreviation (as the company's EmitenteUF and the NFC-e's UF); Cod_UF and
-- Cod_Cidade are the IBGE codes (Cod_Cidade with its seven digits, check digit included). The
-- municipalities shipped are the state capitals and a few of the larger cities; a shop adds its own
-- region's rows from the IBGE table.
CREATE TABLE Tb_UF (
    Cod_UF INTEGER NOT NULL PRIMARY KEY,
    Nome_UF VARCHAR(2) NOT NULL
);
CREATE UNIQUE INDEX UX_UF_Nome ON Tb_UF (Nome_UF);

CREATE TABLE Tb_Cidade (
    Cod_Cidade VARCHAR(7) NOT NULL PRIMARY KEY,
    Cod_UF INTEGER NOT NULL,
    Nome_Cidade VARCHAR(60) NOT NULL
);
CREATE INDEX IX_Cidade_UF_Nome ON Tb_Cidade (Cod_UF, Nome_Cidade);

INSERT INTO Tb_UF (Cod_UF, Nome_UF) VALUES
    (11, 'RO'),
    (12, 'AC'),
    (13, 'AM'),
    (14, 'RR'),
    (15, 'PA'),
    (16, 'AP'),
    (17, 'TO'),
    (21, 'MA'),
    (22, 'PI'),
    (23, 'CE'),
    (24, 'RN'),
    (25, 'PB'),
    (26, 'PE'),
    (27, 'AL'),
    (28, 'SE'),
    (29, 'BA'),
    (31, 'MG'),
    (32, 'ES'),
    (33, 'RJ'),
    (35, 'SP'),
    (41, 'PR'),
    (42, 'SC'),
    (43, 'RS'),
    (50, 'MS'),
    (51, 'MT'),
    (52, 'GO'),
    (53, 'DF');

INSERT INTO Tb_Cidade (Cod_Cidade, Cod_UF, Nome_Cidade) VALUES
    ('1100205', 11, 'PORTO VELHO'),
    ('1200401', 12, 'RIO BRANCO'),
    ('1302603', 13, 'MANAUS'),
    ('1400100', 14, 'BOA VISTA'),
    ('1501402', 15, 'BELÉM'),
    ('1600303', 16, 'MACAPÁ'),
    ('1721000', 17, 'PALMAS'),
    ('2111300', 21, 'SÃO LUÍS'),
    ('2211001', 22, 'TERESINA'),
    ('2304400', 23, 'FORTALEZA'),
    ('2408102', 24, 'NATAL'),
    ('2507507', 25, 'JOÃO PESSOA'),
    ('2611606', 26, 'RECIFE'),
    ('2704302', 27, 'MACEIÓ'),
    ('2800308', 28, 'ARACAJU'),
    ('2927408', 29, 'SALVADOR'),
    ('3106200', 31, 'BELO HORIZONTE'),
    ('3205309', 32, 'VITÓRIA'),
    ('3304557', 33, 'RIO DE JANEIRO'),
    ('3509502', 35, 'CAMPINAS'),
    ('3518800', 35, 'GUARULHOS'),
    ('3548500', 35, 'SANTOS'),
    ('3550308', 35, 'SÃO PAULO'),
    ('4106902', 41, 'CURITIBA'),
    ('4205407', 42, 'FLORIANÓPOLIS'),
    ('4314902', 43, 'PORTO ALEGRE'),
    ('5002704', 50, 'CAMPO GRANDE'),
    ('5103403', 51, 'CUIABÁ'),
    ('5208707', 52, 'GOIÂNIA'),
    ('5300108', 53, 'BRASÍLIA');
