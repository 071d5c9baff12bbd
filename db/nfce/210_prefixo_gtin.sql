-- GS1 company prefixes that make a bar code a GTIN on a note: the first three digits of the
-- GTIN-12/13/14, as assigned to the GS1 member organisations (and to ISSN and ISBN). The
-- restricted-circulation ranges (020-029, 040-049, 200-299: in-store and variable-measure codes),
-- the unassigned ones and the coupon ranges (980-999) are left out, so such codes go out "SEM
-- GTIN". Declared once for both databases; the system only reads it.
CREATE TABLE Tb_PrefixoGtin (
    Prefixo VARCHAR(3) PRIMARY KEY
);

INSERT INTO Tb_PrefixoGtin (Prefixo) VALUES ('000'), ('001'), ('002'), ('003'), ('004'), ('005'), ('006'), ('007'), ('008'), ('009'), ('010'), ('011');
INSERT INTO Tb_PrefixoGtin (Prefixo) VALUES ('012'), ('013'), ('014'), ('015'), ('016'), ('017'), ('018'), ('019'), ('030'), ('031'), ('032'), ('033');
INSERT INTO Tb_PrefixoGtin (Prefixo) VALUES ('034'), ('035'), ('036'), ('037'), ('038'), ('039'), ('060'), ('061'), ('062'), ('063'), ('064'), ('065');
INSERT INTO Tb_PrefixoGtin (Prefixo) VALUES ('066'), ('067'), ('068'), ('069'), ('070'), ('071'), ('072'), ('073'), ('074'), ('075'), ('076'), ('077');
INSERT INTO Tb_PrefixoGtin (Prefixo) VALUES ('078'), ('079'), ('080'), ('081'), ('082'), ('083'), ('084'), ('085'), ('086'), ('087'), ('088'), ('089');
INSERT INTO Tb_PrefixoGtin (Prefixo) VALUES ('090'), ('091'), ('092'), ('093'), ('094'), ('095'), ('096'), ('097'), ('098'), ('099'), ('100'), ('101');
INSERT INTO Tb_PrefixoGtin (Prefixo) VALUES ('102'), ('103'), ('104'), ('105'), ('106'), ('107'), ('108'), ('109'), ('110'), ('111'), ('112'), ('113');
INSERT INTO Tb_PrefixoGtin (Prefixo) VALUES ('114'), ('115'), ('116'), ('117'), ('118'), ('119'), ('120'), ('121'), ('122'), ('123'), ('124'), ('125');
INSERT INTO Tb_PrefixoGtin (Prefixo) VALUES ('126'), ('127'), ('128'), ('129'), ('130'), ('131'), ('132'), ('133'), ('134'), ('135'), ('136'), ('137');
INSERT INTO Tb_PrefixoGtin (Prefixo) VALUES ('138'), ('139'), ('300'), ('301'), ('302'), ('303'), ('304'), ('305'), ('306'), ('307'), ('308'), ('309');
INSERT INTO Tb_PrefixoGtin (Prefixo) VALUES ('310'), ('311'), ('312'), ('313'), ('314'), ('315'), ('316'), ('317'), ('318'), ('319'), ('320'), ('321');
INSERT INTO Tb_PrefixoGtin (Prefixo) VALUES ('322'), ('323'), ('324'), ('325'), ('326'), ('327'), ('328'), ('329'), ('330'), ('331'), ('332'), ('333');
INSERT INTO Tb_PrefixoGtin (Prefixo) VALUES ('334'), ('335'), ('336'), ('337'), ('338'), ('339'), ('340'), ('341'), ('342'), ('343'), ('344'), ('345');
INSERT INTO Tb_PrefixoGtin (Prefixo) VALUES ('346'), ('347'), ('348'), ('349'), ('350'), ('351'), ('352'), ('353'), ('354'), ('355'), ('356'), ('357');
INSERT INTO Tb_PrefixoGtin (Prefixo) VALUES ('358'), ('359'), ('360'), ('361'), ('362'), ('363'), ('364'), ('365'), ('366'), ('367'), ('368'), ('369');
INSERT INTO Tb_PrefixoGtin (Prefixo) VALUES ('370'), ('371'), ('372'), ('373'), ('374'), ('375'), ('376'), ('377'), ('378'), ('379'), ('380'), ('383');
INSERT INTO Tb_PrefixoGtin (Prefixo) VALUES ('385'), ('387'), ('389'), ('390'), ('400'), ('401'), ('402'), ('403'), ('404'), ('405'), ('406'), ('407');
INSERT INTO Tb_PrefixoGtin (Prefixo) VALUES ('408'), ('409'), ('410'), ('411'), ('412'), ('413'), ('414'), ('415'), ('416'), ('417'), ('418'), ('419');
INSERT INTO Tb_PrefixoGtin (Prefixo) VALUES ('420'), ('421'), ('422'), ('423'), ('424'), ('425'), ('426'), ('427'), ('428'), ('429'), ('430'), ('431');
INSERT INTO Tb_PrefixoGtin (Prefixo) VALUES ('432'), ('433'), ('434'), ('435'), ('436'), ('437'), ('438'), ('439'), ('440'), ('450'), ('451'), ('452');
INSERT INTO Tb_PrefixoGtin (Prefixo) VALUES ('453'), ('454'), ('455'), ('456'), ('457'), ('458'), ('459'), ('460'), ('461'), ('462'), ('463'), ('464');
INSERT INTO Tb_PrefixoGtin (Prefixo) VALUES ('465'), ('466'), ('467'), ('468'), ('469'), ('470'), ('471'), ('474'), ('475'), ('476'), ('477'), ('478');
INSERT INTO Tb_PrefixoGtin (Prefixo) VALUES ('479'), ('480'), ('481'), ('482'), ('483'), ('484'), ('485'), ('486'), ('487'), ('488'), ('489'), ('490');
INSERT INTO Tb_PrefixoGtin (Prefixo) VALUES ('491'), ('492'), ('493'), ('494'), ('495'), ('496'), ('497'), ('498'), ('499'), ('500'), ('501'), ('502');
INSERT INTO Tb_PrefixoGtin (Prefixo) VALUES ('503'), ('504'), ('505'), ('506'), ('507'), ('508'), ('509'), ('520'), ('521'), ('528'), ('529'), ('530');
INSERT INTO Tb_PrefixoGtin (Prefixo) VALUES ('531'), ('535'), ('539'), ('540'), ('541'), ('542'), ('543'), ('544'), ('545'), ('546'), ('547'), ('548');
INSERT INTO Tb_PrefixoGtin (Prefixo) VALUES ('549'), ('560'), ('569'), ('570'), ('571'), ('572'), ('573'), ('574'), ('575'), ('576'), ('577'), ('578');
INSERT INTO Tb_PrefixoGtin (Prefixo) VALUES ('579'), ('590'), ('594'), ('599'), ('600'), ('601'), ('603'), ('604'), ('608'), ('609'), ('611'), ('613');
INSERT INTO Tb_PrefixoGtin (Prefixo) VALUES ('615'), ('616'), ('617'), ('618'), ('619'), ('620'), ('621'), ('622'), ('623'), ('624'), ('625'), ('626');
INSERT INTO Tb_PrefixoGtin (Prefixo) VALUES ('627'), ('628'), ('629'), ('630'), ('631'), ('640'), ('641'), ('642'), ('643'), ('644'), ('645'), ('646');
INSERT INTO Tb_PrefixoGtin (Prefixo) VALUES ('647'), ('648'), ('649'), ('680'), ('681'), ('690'), ('691'), ('692'), ('693'), ('694'), ('695'), ('696');
INSERT INTO Tb_PrefixoGtin (Prefixo) VALUES ('697'), ('698'), ('699'), ('700'), ('701'), ('702'), ('703'), ('704'), ('705'), ('706'), ('707'), ('708');
INSERT INTO Tb_PrefixoGtin (Prefixo) VALUES ('709'), ('729'), ('730'), ('731'), ('732'), ('733'), ('734'), ('735'), ('736'), ('737'), ('738'), ('739');
INSERT INTO Tb_PrefixoGtin (Prefixo) VALUES ('740'), ('741'), ('742'), ('743'), ('744'), ('745'), ('746'), ('750'), ('754'), ('755'), ('759'), ('760');
INSERT INTO Tb_PrefixoGtin (Prefixo) VALUES ('761'), ('762'), ('763'), ('764'), ('765'), ('766'), ('767'), ('768'), ('769'), ('770'), ('771'), ('773');
INSERT INTO Tb_PrefixoGtin (Prefixo) VALUES ('775'), ('777'), ('778'), ('779'), ('780'), ('784'), ('786'), ('789'), ('790'), ('800'), ('801'), ('802');
INSERT INTO Tb_PrefixoGtin (Prefixo) VALUES ('803'), ('804'), ('805'), ('806'), ('807'), ('808'), ('809'), ('810'), ('811'), ('812'), ('813'), ('814');
INSERT INTO Tb_PrefixoGtin (Prefixo) VALUES ('815'), ('816'), ('817'), ('818'), ('819'), ('820'), ('821'), ('822'), ('823'), ('824'), ('825'), ('826');
INSERT INTO Tb_PrefixoGtin (Prefixo) VALUES ('827'), ('828'), ('829'), ('830'), ('831'), ('832'), ('833'), ('834'), ('835'), ('836'), ('837'), ('838');
INSERT INTO Tb_PrefixoGtin (Prefixo) VALUES ('839'), ('840'), ('841'), ('842'), ('843'), ('844'), ('845'), ('846'), ('847'), ('848'), ('849'), ('850');
INSERT INTO Tb_PrefixoGtin (Prefixo) VALUES ('858'), ('859'), ('860'), ('865'), ('867'), ('868'), ('869'), ('870'), ('871'), ('872'), ('873'), ('874');
INSERT INTO Tb_PrefixoGtin (Prefixo) VALUES ('875'), ('876'), ('877'), ('878'), ('879'), ('880'), ('881'), ('883'), ('884'), ('885'), ('888'), ('890');
INSERT INTO Tb_PrefixoGtin (Prefixo) VALUES ('893'), ('896'), ('899'), ('900'), ('901'), ('902'), ('903'), ('904'), ('905'), ('906'), ('907'), ('908');
INSERT INTO Tb_PrefixoGtin (Prefixo) VALUES ('909'), ('910'), ('911'), ('912'), ('913'), ('914'), ('915'), ('916'), ('917'), ('918'), ('919'), ('930');
INSERT INTO Tb_PrefixoGtin (Prefixo) VALUES ('931'), ('932'), ('933'), ('934'), ('935'), ('936'), ('937'), ('938'), ('939'), ('940'), ('941'), ('942');
INSERT INTO Tb_PrefixoGtin (Prefixo) VALUES ('943'), ('944'), ('945'), ('946'), ('947'), ('948'), ('949'), ('950'), ('955'), ('958'), ('977'), ('978');
INSERT INTO Tb_PrefixoGtin (Prefixo) VALUES ('979');
