#pragma once

// A small plant for the operator's road, on a StationFixture's database:
// - age classes 1 "Até 12 meses" (0-12), 2 "13 a 24 meses" (13-24), 3 "25 a 36 meses" (25-36) and
//   4 "Mais de 36 meses" (37-999), keys 1 to 4;
// - genre groups 1 (young: classes 1 and 2), 2 (adult: classes 3 and 4) and 3 (no class link: any age);
//   genres 10 "Boi jovem" (group 1, M), 11 "Novilha" (group 1, F), 20 "Boi adulto" (group 2, M) and
//   30 "Misto" (group 3, M);
// - destination 1 "UE" demanding the chronology window 0 to 24 months with the motive "CRO-UE", and
//   validating both the chronology and the DIA age motives; lot 1 of that destination, 20 head;
// - records 100 (badge 123, sequence 7) and 101 (badge 124, sequence 8) of lot 1, males of class 1 and
//   genre 10, no DIA; record 100 of breed "Nelore".
// The company's parameters are the fixture's defaults (badge station, CRO station, no DIA rule) with the
// given overrides.

#include "support/stationfixture.h"

#include <QApplication>
#include <QTest>
#include <QVariantMap>

#include <memory>

namespace station {
class Road;
}

namespace roadplant {

inline constexpr int registro = 100;
inline constexpr int outroRegistro = 101;

void build(StationFixture& f, const QVariantMap& parametros = {});

// The plant built and its station shown, with record 100 read by its badge, or by its label at a label
// station: the age field has the focus. Null when the station did not start or did not find the record.
TF_ClassificacaoCronologia* lido(StationFixture& f, const QVariantMap& parametros = {});

// The same with no window: the plant built, a road started on the fixture's session and record 100 read.
std::unique_ptr<station::Road> roadRead(StationFixture& f, const QVariantMap& parametros = {});

// A DIA record (declared age in months, declared class key) given to a slaughter record.
void dia(StationFixture& f, int idRegistro, int idDia, const QVariant& idadeMeses, const QVariant& idIdade);

// An anomaly history row.
void historico(StationFixture& f, int idRegistro, const QString& motivo, const QVariant& ponto);

// The history rows of a record as "MOTIVO/PONTO/RESULTADO" texts, sorted.
QStringList historicoDe(StationFixture& f, int idRegistro);

// Every row of the slaughter records and the anomaly history, to compare the database before and after.
QString retrato(StationFixture& f);

// A record's age class on file (ID_IDADE) as text; empty when there is no such record.
QString idIdade(StationFixture& f, int idRegistro);

// The badge read, the age class typed over what the screen shows, Enter and F12, as the operator does it.
void classifica(TF_ClassificacaoCronologia* w, const QString& cracha, const QString& idade);

// A key stroke, or typed text, at the control that has the focus, as the operator gives them.
inline void tecla(int key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QWidget* alvo = QApplication::focusWidget();
    QVERIFY(alvo);
    QTest::keyClick(alvo, static_cast<Qt::Key>(key), mods);
}
inline void digita(const QString& texto) {
    QWidget* alvo = QApplication::focusWidget();
    QVERIFY(alvo);
    QTest::keyClicks(alvo, texto);
}

} // namespace roadplant
